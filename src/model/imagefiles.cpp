/*
 * Tells picture kinds apart and loads pictures into a TSBitmap. imageKindOfPath goes by the
 * extension. imageKindOfContent goes by signature bytes, which imageKindOfFile reads from the
 * first 64 bytes of a file. LoadGraphic tries the decoders for the extensions the path contains,
 * and for any other existing file picks one by content. decodeOnto lets a palette target receive
 * true-colour output. fitImageInPanel shrinks a picture's size until it fits a panel and centres
 * it.
 */
#include "model/imagefiles.h"

#include "model/codecs/codecs.h"
#include "model/codecs/heifcodec.h"
#include "model/codecs/tiffcodec.h"
#include "model/codecs/webpcodec.h"
#include "model/tsbitmap.h"
#include "model/tscanvas.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// A file that exists as a file; a folder named like a picture does not count.
bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Runs a decoder that gives a true-colour target the picture's size and
// draws the picture over it. A palette target keeps its pixel format: the
// picture is composed on a true-colour copy of it and copied back, every
// colour taking its nearest palette entry.
template <class Decode>
void decodeOnto(TSBitmap &target, const Decode &decode)
{
    if (!target.isPalette()) {
        decode(target);
        return;
    }
    TSBitmap work;
    work.Assign(target);
    // The decoder draws into a 24-bit copy, so a palette target's format is never changed by the
    // decoder.
    work.setPixelFormat(TSBitmap::pf24bit);
    decode(work);
    // The target is resized first, so the copy covers the whole decoded picture.
    target.setSize(work.width(), work.height());
    TSCanvas(target).CopyRect(target.rect(), work, work.rect());
}

} // namespace

ImageKind imageKindOfPath(const QString &path)
{
    const QString upper = path.toUpper();
    // Matches anywhere in the path, not only at the end: "a.png.txt" counts as PNG. The tests run
    // PNG, GIF, JPG, BMP in that order.
    if (upper.contains(QLatin1String(".PNG")))
        return ImageKind::Png;
    if (upper.contains(QLatin1String(".GIF")))
        return ImageKind::Gif;
    if (upper.contains(QLatin1String(".JPG")))
        return ImageKind::Jpeg;
    if (upper.contains(QLatin1String(".BMP")))
        return ImageKind::Bmp;
    const QString extension = upper.mid(upper.lastIndexOf(QLatin1Char('.')) + 1);
    // A dot before the last slash belongs to a folder name, so "dir.v2/file" has no extension.
    if (upper.lastIndexOf(QLatin1Char('.')) < upper.lastIndexOf(QLatin1Char('/')))
        return ImageKind::None;
    static const struct
    {
        const char *extension;
        ImageKind kind;
    } extensions[] = {{"JPEG", ImageKind::Jpeg}, {"JPE", ImageKind::Jpeg}, {"JFIF", ImageKind::Jpeg},
                      {"TIF", ImageKind::Tiff},  {"TIFF", ImageKind::Tiff}, {"WEBP", ImageKind::Webp},
                      {"HEIC", ImageKind::Heic}, {"HEIF", ImageKind::Heic}, {"HIF", ImageKind::Heic},
                      {"AVIF", ImageKind::Avif}};
    // The rest must match exactly: "JPEG" and "TIFF" match, "JPEGX" does not.
    for (const auto &entry : extensions)
        if (extension == QLatin1String(entry.extension))
            return entry.kind;
    return ImageKind::None;
}

ImageKind imageKindOfContent(const QByteArray &head)
{
    const auto at = [&](qsizetype offset, const char *signature, qsizetype length) {
        // Too few bytes to hold the signature means no match.
        return head.size() >= offset + length && std::memcmp(head.constData() + offset, signature, size_t(length)) == 0;
    };
    if (at(0, "\xFF\xD8\xFF", 3))
        return ImageKind::Jpeg;
    if (at(0, "\x89PNG\r\n\x1A\n", 8))
        return ImageKind::Png;
    if (at(0, "GIF87a", 6) || at(0, "GIF89a", 6))
        return ImageKind::Gif;
    // Classic TIFF (42) and BigTIFF (43), each in both byte orders.
    if (at(0, "II*\0", 4) || at(0, "MM\0*", 4) || at(0, "II+\0", 4) || at(0, "MM\0+", 4))
        return ImageKind::Tiff;
    if (at(0, "RIFF", 4) && at(8, "WEBP", 4))
        return ImageKind::Webp;
    // "BM", then a header size one of the BMP versions has.
    if (at(0, "BM", 2) && head.size() >= 18) {
        // The size of the header that follows the 14-byte file header, read little-endian; only
        // sizes a BMP version uses are accepted.
        const quint32 header = quint8(head[14]) | quint32(quint8(head[15])) << 8 | quint32(quint8(head[16])) << 16
            | quint32(quint8(head[17])) << 24;
        if (header == 12 || header == 16 || header == 40 || header == 52 || header == 56 || header == 64
            || header == 108 || header == 124)
            return ImageKind::Bmp;
    }
    // ISO media: a 'ftyp' box whose major and compatible brands tell HEIC
    // from AVIF.
    if (at(4, "ftyp", 4) && head.size() >= 16) {
        const quint32 boxSize = quint32(quint8(head[0])) << 24 | quint32(quint8(head[1])) << 16
            | quint32(quint8(head[2])) << 8 | quint32(quint8(head[3]));
        // The scan is limited by the box size and by the bytes read, but covers at least 16 bytes.
        // A box size of 24 scans offsets 8, 16 and 20, skipping 12.
        const qsizetype end = std::min<qsizetype>(head.size(), std::max<quint32>(boxSize, 16));
        bool heic = false, avif = false, heif = false;
        for (qsizetype offset = 8; offset + 4 <= end; offset += 4) {
            if (offset == 12)
                continue; // the minor version
            const QByteArray brand = head.mid(offset, 4);
            if (brand == "avif" || brand == "avis")
                avif = true;
            else if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc"
                     || brand == "hevx")
                heic = true;
            else if (brand == "mif1" || brand == "msf1")
                heif = true;
        }
        // HEIC brands win over AVIF, and AVIF over the generic HEIF brands: "mif1" together with
        // "avif" gives Avif.
        if (heic)
            return ImageKind::Heic;
        if (avif)
            return ImageKind::Avif;
        if (heif)
            return ImageKind::Heic;
    }
    return ImageKind::None;
}

ImageKind imageKindOfFile(const QString &path)
{
    QFile file(path);
    // isFile rejects folders and missing paths before any open.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return ImageKind::None;
    return imageKindOfContent(file.read(64));
}

ImageKind decodedKind(const QString &path)
{
    const ImageKind content = imageKindOfFile(path);
    // Content decides; the extension counts only when the signature is not recognised.
    return content != ImageKind::None ? content : imageKindOfPath(path);
}

QString imageKindName(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Png:
        return QStringLiteral("PNG");
    case ImageKind::Gif:
        return QStringLiteral("GIF");
    case ImageKind::Jpeg:
        return QStringLiteral("JPEG");
    case ImageKind::Bmp:
        return QStringLiteral("BMP");
    case ImageKind::Tiff:
        return QStringLiteral("TIFF");
    case ImageKind::Webp:
        return QStringLiteral("WebP");
    case ImageKind::Heic:
        return QStringLiteral("HEIC");
    case ImageKind::Avif:
        return QStringLiteral("AVIF");
    case ImageKind::None:
        break;
    }
    return QString();
}

void LoadGraphic(const QString &path, TSBitmap &target)
{
    const QString upper = path.toUpper();
    // Each matching kind is tried in turn; the last one read stays.
    if (upper.contains(QLatin1String(".PNG")) && fileExists(path))
        decodeOnto(target, [&](TSBitmap &t) { Png::readFile(path, t); });
    if (upper.contains(QLatin1String(".GIF")) && fileExists(path))
        decodeOnto(target, [&](TSBitmap &t) { Gif::readFile(path, t); });
    // A JPEG covers the whole target, so decoding straight into a
    // true-colour target is the same as taking its size and drawing it.
    if (upper.contains(QLatin1String(".JPG")) && fileExists(path))
        decodeOnto(target, [&](TSBitmap &t) { Jpeg::readFile(path, t); });
    // Read straight into the target, palette or not, without decodeOnto.
    if (upper.contains(QLatin1String(".BMP")))
        Bmp::readFile(path, target);
    // Paths with one of the four extensions, and missing files, end here; only other files get
    // their content sniffed.
    if (upper.contains(QLatin1String(".PNG")) || upper.contains(QLatin1String(".GIF"))
        || upper.contains(QLatin1String(".JPG")) || upper.contains(QLatin1String(".BMP")) || !fileExists(path))
        return;
    // A file whose first 64 bytes match no kind leaves the target as it was.
    switch (imageKindOfFile(path)) {
    case ImageKind::Jpeg:
        decodeOnto(target, [&](TSBitmap &t) { Jpeg::readFile(path, t); });
        break;
    case ImageKind::Png:
        decodeOnto(target, [&](TSBitmap &t) { Png::readFile(path, t); });
        break;
    case ImageKind::Gif:
        decodeOnto(target, [&](TSBitmap &t) { Gif::readFile(path, t); });
        break;
    case ImageKind::Bmp:
        Bmp::readFile(path, target);
        break;
    case ImageKind::Tiff:
        decodeOnto(target, [&](TSBitmap &t) { Tiff::readFile(path, t); });
        break;
    case ImageKind::Webp:
        decodeOnto(target, [&](TSBitmap &t) { Webp::readFile(path, t); });
        break;
    case ImageKind::Heic:
    case ImageKind::Avif:
        decodeOnto(target, [&](TSBitmap &t) { Heif::readFile(path, t); });
        break;
    case ImageKind::None:
        break;
    }
}

QRect fitImageInPanel(QSize picture, QSize panel)
{
    // Negative sizes count as 0; qint64 keeps width * 99 from overflowing int.
    qint64 width = std::max(picture.width(), 0);
    qint64 height = std::max(picture.height(), 0);
    // 1 % smaller per pass, truncated; exact integer arithmetic. A panel of
    // no size ends the shrinking at 0 × 0.
    while ((width > panel.width() || height > panel.height()) && (width > 0 || height > 0)) {
        // Each side is truncated separately, so the ratio can drift a little. 102 × 50 in a 100 ×
        // 100 panel becomes 100 × 49 after one pass.
        width = width * 99 / 100;
        height = height * 99 / 100;
    }
    // The minimum of 20 holds even for a smaller panel, which then gives a negative left or top:
    // in a panel 10 wide, left is 5 - 10 = -5.
    if (width < 20)
        width = 20;
    if (height < 20)
        height = 20;
    // Centred by halving each side: 100 × 49 in 100 × 100 gives left 0 and top 50 - 24 = 26.
    const int left = panel.width() / 2 - int(width) / 2;
    const int top = panel.height() / 2 - int(height) / 2;
    return QRect(left, top, int(width), int(height));
}
