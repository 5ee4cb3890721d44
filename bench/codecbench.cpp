// Times decoding plus a quality-90 re-encoding (baseline, 4:2:0, standard
// Huffman tables) of JPEG photos through our codecs, in the two forms the
// burn engine can take:
//   stream  JpegDecoder -> 16 rows at a time -> JpegEncoder; the picture is
//           never held whole (photos stored upright only);
//   whole   Jpeg::readFile into one TSBitmap reused for every photo, then
//           Jpeg::writeFile.
// Both write through SafeFile, as the burn does.
//
//   bench_codecs [--rounds N] OUTDIR PHOTO...
//
// Prints one line per form: the form, the number of photos, and the wall
// and processor (user + system) milliseconds per photo of the round with the
// best wall time of N rounds (default 3). Outputs land in OUTDIR/stream and
// OUTDIR/whole under the photos' names.

#include "model/codecs/codecs.h"
#include "model/codecs/jpegdecoder.h"
#include "model/codecs/jpegencoder.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "platform/safefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kBand = 16;

// Processor time of this process so far, in milliseconds.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Best
{
    double wall = 1e300;
    double cpu = 0;
    void take(double w, double c)
    {
        if (w < wall)
            wall = w, cpu = c;
    }
};

void streamOne(const QString &source, const QString &destination)
{
    JpegDecoder decoder;
    decoder.openFile(source);
    if (decoder.orientation() != 1)
        throw StampelError(QStringLiteral("%1 is not stored upright").arg(source));
    SafeFile file(destination);
    file.begin();
    JpegEncoder encoder;
    encoder.begin(file, destination, decoder.width(), decoder.height());
    // One band buffer reused for every photo would be what a burn does;
    // a fresh one per photo costs next to nothing at 16 rows.
    std::vector<unsigned char> band(size_t(decoder.width()) * 3 * kBand);
    unsigned char *rows[kBand];
    for (int i = 0; i < kBand; ++i)
        rows[i] = band.data() + size_t(decoder.width()) * 3 * size_t(i);
    while (const int n = decoder.readRows(rows, kBand))
        encoder.writeRows(rows, n);
    decoder.finish();
    encoder.finish();
    file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int rounds = 3;
    if (args.size() >= 2 && args[0] == QLatin1String("--rounds")) {
        rounds = std::max(1, args[1].toInt());
        args = args.mid(2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_codecs [--rounds N] OUTDIR PHOTO...\n");
        return 2;
    }
    const QDir out(args.takeFirst());
    out.mkpath(QStringLiteral("stream"));
    out.mkpath(QStringLiteral("whole"));

    try {
        Best stream, whole;
        TSBitmap bitmap; // reused, as one burn reuses its image
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            double cpu = cpuMs();
            for (const QString &photo : args)
                streamOne(photo, out.filePath(QStringLiteral("stream/") + QFileInfo(photo).fileName()));
            stream.take(timer.nsecsElapsed() / 1e6, cpuMs() - cpu);

            timer.restart();
            cpu = cpuMs();
            for (const QString &photo : args) {
                Jpeg::readFile(photo, bitmap);
                Jpeg::writeFile(bitmap, out.filePath(QStringLiteral("whole/") + QFileInfo(photo).fileName()));
            }
            whole.take(timer.nsecsElapsed() / 1e6, cpuMs() - cpu);
        }
        const double n = double(args.size());
        std::printf("stream %lld %.1f %.1f\n", (long long)args.size(), stream.wall / n, stream.cpu / n);
        std::printf("whole %lld %.1f %.1f\n", (long long)args.size(), whole.wall / n, whole.cpu / n);
    } catch (const StampelError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
