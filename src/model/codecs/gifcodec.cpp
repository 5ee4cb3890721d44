#include "model/codecs/codecs.h"

#include "model/codecs/codecio.h"
#include "model/tsbitmap.h"
#include "platform/files.h"

#include <QBuffer>
#include <QFile>

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <array>
#include <vector>

// giflib reports errors by return values, so no jumps are needed here.

namespace {

struct GifSource
{
    QIODevice *device;
    bool hitEnd = false; // a read came back short: any error is then the file's end
};

int gifRead(GifFileType *gif, GifByteType *data, int length)
{
    auto *source = static_cast<GifSource *>(gif->UserData);
    const qint64 got = source->device->read(reinterpret_cast<char *>(data), length);
    if (got < length)
        source->hitEnd = true;
    return got < 0 ? 0 : int(got);
}

int gifWrite(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    const qint64 put = device->write(reinterpret_cast<const char *>(data), length);
    return put < 0 ? 0 : int(put);
}

QString reason(int error, const GifSource *source = nullptr)
{
    if (error == D_GIF_ERR_READ_FAILED || (source && source->hitEnd))
        return QStringLiteral("the file is truncated");
    const char *text = GifErrorString(error);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(error);
}

struct GifDecoder
{
    GifFileType *gif = nullptr;
    ~GifDecoder()
    {
        if (gif)
            DGifCloseFile(gif, nullptr);
    }
};

// Skips the pixel data of an image whose header was just read, without
// decoding it.
bool skipImageData(GifFileType *gif)
{
    int codeSize = 0;
    GifByteType *block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

bool skipExtension(GifFileType *gif, GifByteType *block)
{
    while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

Gif::Info readGif(QIODevice &device, const QString &name, TSBitmap &target)
{
    if (device.size() == 0)
        CodecIO::failRead(name, QStringLiteral("the file is empty"));
    GifSource source{&device};
    GifDecoder decoder;
    int error = 0;
    decoder.gif = DGifOpen(&source, gifRead, &error);
    if (!decoder.gif)
        CodecIO::failRead(name, reason(error, &source));
    GifFileType *gif = decoder.gif;
    const auto fail = [&] { CodecIO::failRead(name, reason(gif->Error, &source)); };

    Gif::Info info;
    int transparentIndex = NO_TRANSPARENT_COLOR; // of the next image
    bool haveImage = false;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            // After the first image only the frame count is at stake: a
            // damaged tail does not spoil the picture already read.
            if (haveImage)
                break;
            fail();
        }
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                if (haveImage)
                    break;
                fail();
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block && !haveImage) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparentIndex = control.TransparentColor;
            }
            if (!skipExtension(gif, block)) {
                if (haveImage)
                    break;
                fail();
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (haveImage) {
            if (DGifGetImageHeader(gif) == GIF_ERROR || !skipImageData(gif)) {
                ++info.frames; // its header was there
                break;
            }
            ++info.frames;
            continue;
        }

        if (DGifGetImageHeader(gif) == GIF_ERROR)
            fail();
        const GifImageDesc &image = gif->Image;
        // The picture is the logical screen; a file that gives none is
        // taken at the size of its first image.
        int screenWidth = gif->SWidth, screenHeight = gif->SHeight;
        if (screenWidth <= 0 || screenHeight <= 0) {
            screenWidth = image.Left + image.Width;
            screenHeight = image.Top + image.Height;
        }
        CodecIO::checkSize(name, screenWidth, screenHeight);
        info.width = screenWidth;
        info.height = screenHeight;

        // Index to blue-green-red; an index past the colour map reads as
        // black, one without any map as a grey level.
        const ColorMapObject *map = image.ColorMap ? image.ColorMap : gif->SColorMap;
        std::array<unsigned char, 256 * 3> lookup{};
        for (int i = 0; i < 256; ++i) {
            if (!map) {
                std::fill_n(&lookup[size_t(3 * i)], 3, (unsigned char)i);
            } else if (i < map->ColorCount) {
                lookup[size_t(3 * i)] = map->Colors[i].Blue;
                lookup[size_t(3 * i + 1)] = map->Colors[i].Green;
                lookup[size_t(3 * i + 2)] = map->Colors[i].Red;
            }
        }

        // As for PNG: an empty target is not filled first, but row by row
        // as the image's rows arrive (the rest of the screen at the end), so
        // that a file claiming a huge picture it does not hold fails cheaply.
        const bool fresh = target.isEmpty();
        std::vector<bool> filled;
        if (fresh) {
            target.reset(screenWidth, screenHeight, TSBitmap::pf24bit, false);
            filled.resize(size_t(screenHeight), false);
        } else {
            if (target.isPalette())
                target.setPixelFormat(TSBitmap::pf24bit);
            target.setSize(screenWidth, screenHeight);
        }
        const auto row = [&](int y) {
            if (fresh && !filled[size_t(y)]) {
                target.fillRow(y);
                filled[size_t(y)] = true;
            }
            return target.scanLine(y);
        };

        // Rows are decoded one at a time and drawn over the target, clipped
        // to the screen; transparent pixels keep what is there. Interlaced
        // images deliver every 8th row from 0, every 8th from 4, every 4th
        // from 2, then every 2nd from 1.
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        const int passes = image.Interlace ? 4 : 1;
        std::vector<GifPixelType> line(size_t(std::max(image.Width, 1)));
        const int visibleLeft = std::max(0, image.Left);
        const int visibleRight = std::min(screenWidth, image.Left + image.Width);
        for (int pass = 0; pass < passes; ++pass) {
            const int start = image.Interlace ? kStart[pass] : 0;
            const int step = image.Interlace ? kStep[pass] : 1;
            for (int y = start; y < image.Height; y += step) {
                if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR)
                    fail();
                const int ty = image.Top + y;
                if (ty >= screenHeight)
                    continue;
                unsigned char *out = row(ty);
                for (int x = visibleLeft; x < visibleRight; ++x) {
                    const int index = line[size_t(x - image.Left)];
                    if (index == transparentIndex)
                        continue;
                    std::copy_n(&lookup[size_t(index) * 3], 3, out + 3 * x);
                }
            }
        }
        for (int y = 0; fresh && y < screenHeight; ++y)
            row(y);
        haveImage = true;
        info.frames = 1;
    }
    if (!haveImage)
        CodecIO::failRead(name, QStringLiteral("the file holds no picture"));
    return info;
}

// The fixed palette of 6 levels (0, 51, ..., 255) a channel, index
// 36·r + 6·g + b. It is a product of the channels' levels, so the nearest
// entry to a colour is the one with each channel's nearest level.
constexpr int kLevels = 6;

struct Quantizer
{
    std::array<unsigned char, 256> red{}, green{}, blue{};
    Quantizer()
    {
        for (int v = 0; v < 256; ++v) {
            const int level = (v + 25) / 51; // round(v / 51); no ties, 51 is odd
            red[size_t(v)] = (unsigned char)(level * kLevels * kLevels);
            green[size_t(v)] = (unsigned char)(level * kLevels);
            blue[size_t(v)] = (unsigned char)level;
        }
    }
};

// A picture of few colours (a GIF read back, with a stampel drawn on it)
// keeps them: at most 256 become the colour map as they are; of more, up to
// kOwnColours, the 256 most used where they cover nine pixels in ten (the
// photo's own colours, the stampel's edges beside them), and the others go
// to the nearest of those. Any other picture (a photo) gets the fixed
// palette.
constexpr size_t kOwnColours = 4096;

struct OwnPalette
{
    std::vector<GifColorType> colors;
    std::unordered_map<quint32, GifPixelType> index; // every colour of the picture

    // False when the picture has more than kOwnColours colours.
    bool build(const TSBitmap &bitmap)
    {
        std::unordered_map<quint32, quint64> counts;
        for (int y = 0; y < bitmap.height(); ++y) {
            const unsigned char *p = bitmap.scanLine(y);
            for (int x = 0; x < bitmap.width(); ++x, p += 3) {
                ++counts[quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0]];
                if (counts.size() > kOwnColours)
                    return false;
            }
        }
        std::vector<std::pair<quint32, quint64>> byUse(counts.begin(), counts.end());
        std::sort(byUse.begin(), byUse.end(), [](const auto &a, const auto &b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        const size_t kept = std::min<size_t>(byUse.size(), 256);
        quint64 covered = 0;
        for (size_t i = 0; i < kept; ++i)
            covered += byUse[i].second;
        if (covered * 10 < quint64(bitmap.width()) * quint64(bitmap.height()) * 9)
            return false;
        size_t entries = 2;
        while (entries < kept)
            entries *= 2;
        colors.assign(entries, GifColorType{0, 0, 0});
        for (size_t i = 0; i < kept; ++i) {
            const quint32 c = byUse[i].first;
            colors[i] = GifColorType{GifByteType(c >> 16), GifByteType(c >> 8 & 0xFF), GifByteType(c & 0xFF)};
            index[c] = GifPixelType(i);
        }
        for (size_t i = kept; i < byUse.size(); ++i) {
            const quint32 c = byUse[i].first;
            const int r = int(c >> 16), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            size_t best = 0;
            int bestDistance = INT_MAX;
            for (size_t j = 0; j < kept; ++j) {
                const int dr = r - colors[j].Red, dg = g - colors[j].Green, db = b - colors[j].Blue;
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance)
                    bestDistance = distance, best = j;
            }
            index[c] = GifPixelType(best);
        }
        return true;
    }
};

struct GifEncoder
{
    GifFileType *gif = nullptr;
    ColorMapObject *map = nullptr;
    ~GifEncoder()
    {
        if (gif)
            EGifCloseFile(gif, nullptr);
        GifFreeMapObject(map);
    }
};

} // namespace

namespace Gif {

Info readFile(const QString &path, TSBitmap &target)
{
    QFile file;
    QString error;
    if (!Files::openRegularFile(file, path, &error))
        CodecIO::failRead(path, error);
    return readGif(file, path, target);
}

Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return readGif(buffer, name, target);
}

void write(const TSBitmap &bitmap, QIODevice &device, const QString &name)
{
    if (bitmap.isEmpty())
        CodecIO::failWrite(name, QStringLiteral("the picture is empty"));
    const int width = bitmap.width(), height = bitmap.height();
    if (width > 65535 || height > 65535)
        CodecIO::failWrite(name, QStringLiteral("the picture is too large for a GIF file"));

    // The colour map: a palette bitmap's own, padded with black to a power of
    // two that holds every index used; the picture's own colours where they
    // are few; otherwise the 216 fixed colours.
    std::vector<GifColorType> colors;
    OwnPalette own;
    const bool ownColours = !bitmap.isPalette() && own.build(bitmap);
    if (ownColours) {
        colors = own.colors;
    } else if (bitmap.isPalette()) {
        int highest = 0;
        for (int y = 0; y < height; ++y) {
            const unsigned char *row = bitmap.scanLine(y);
            highest = std::max(highest, int(*std::max_element(row, row + width)));
        }
        const int used = std::max<int>(highest + 1, int(bitmap.palette().size()));
        int entries = 2;
        while (entries < used && entries < 256)
            entries *= 2;
        colors.resize(size_t(entries), GifColorType{0, 0, 0});
        for (int i = 0; i < std::min<int>(entries, int(bitmap.palette().size())); ++i) {
            const QRgb c = bitmap.palette()[i];
            colors[size_t(i)] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
    } else {
        colors.resize(256, GifColorType{0, 0, 0});
        for (int r = 0; r < kLevels; ++r)
            for (int g = 0; g < kLevels; ++g)
                for (int b = 0; b < kLevels; ++b)
                    colors[size_t(r * 36 + g * 6 + b)] =
                        GifColorType{GifByteType(r * 51), GifByteType(g * 51), GifByteType(b * 51)};
    }

    GifEncoder encoder;
    encoder.map = GifMakeMapObject(int(colors.size()), colors.data());
    if (!encoder.map)
        CodecIO::failWrite(name, QStringLiteral("out of memory"));
    int error = 0;
    encoder.gif = EGifOpen(&device, gifWrite, &error);
    if (!encoder.gif)
        CodecIO::failWrite(name, reason(error));
    GifFileType *gif = encoder.gif;
    const auto fail = [&] {
        CodecIO::failWrite(name, gif->Error == E_GIF_ERR_WRITE_FAILED ? device.errorString() : reason(gif->Error));
    };
    if (EGifPutScreenDesc(gif, width, height, encoder.map->BitsPerPixel, 0, encoder.map) == GIF_ERROR
        || EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
        fail();

    // giflib masks the line it is given in place, so it always gets a copy.
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    static const Quantizer quantizer;
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = bitmap.scanLine(y);
        if (bitmap.isPalette()) {
            std::copy_n(row, width, line.begin());
        } else if (ownColours) {
            for (int x = 0; x < width; ++x, row += 3)
                line[size_t(x)] = own.index.at(quint32(row[2]) << 16 | quint32(row[1]) << 8 | row[0]);
        } else {
            for (int x = 0; x < width; ++x, row += 3)
                line[size_t(x)] = GifPixelType(quantizer.blue[row[0]] + quantizer.green[row[1]] + quantizer.red[row[2]]);
        }
        if (EGifPutLine(gif, line.data(), width) == GIF_ERROR)
            fail();
    }
    encoder.gif = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        CodecIO::failWrite(name, error == E_GIF_ERR_WRITE_FAILED ? device.errorString() : reason(error));
}

void writeFile(const TSBitmap &bitmap, const QString &path)
{
    CodecIO::writeFile(path, [&](QIODevice &device, const QString &name) { write(bitmap, device, name); });
}

} // namespace Gif
