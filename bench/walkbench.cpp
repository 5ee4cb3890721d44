// The walk of "Keep JPEG quality" over a photo's coded data (JpegScan::open:
// every code read, nothing decoded) against libjpeg's reading of the same
// photo's coefficients (jpeg_read_coefficients: its Huffman decoder alone),
// per file, in milliseconds (mean of N rounds, the file in memory).
//
//   bench_walk N photo.jpg...
#include "model/codecs/jpegscan.h"

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A decompressor of `data` that has read its header; libjpeg's own error
// handling, which ends the program on a damaged file.
struct Reading
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    explicit Reading(const QByteArray &data)
    {
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
                     static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
    }
    ~Reading() { jpeg_destroy_decompress(&cinfo); }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_walk N photo.jpg...\n");
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    std::printf("| photo | bytes | walk, ms | MB/s | libjpeg's coefficients, ms |\n|---|---|---|---|---|\n");
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 1;
        }
        const QByteArray data = file.readAll();
        double walk = 0, coefficients = 0;
        bool walked = true;
        for (int r = 0; r < rounds; ++r) {
            {
                Reading reading(data);
                const auto start = Clock::now();
                JpegScan scan;
                walked = scan.open(data, reading.cinfo);
                walk += milliseconds(start, Clock::now());
            }
            Reading reading(data);
            const auto start = Clock::now();
            jpeg_read_coefficients(&reading.cinfo);
            coefficients += milliseconds(start, Clock::now());
        }
        if (walked)
            std::printf("| %s | %lld | %.2f | %.0f | %.2f |\n", argv[i], static_cast<long long>(data.size()),
                        walk / rounds, data.size() / 1e3 / (walk / rounds), coefficients / rounds);
        else
            std::printf("| %s | %lld | (not walked: progressive or not one scan) | | %.2f |\n", argv[i],
                        static_cast<long long>(data.size()), coefficients / rounds);
    }
    return 0;
}
