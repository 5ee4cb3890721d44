#include "model/imagefiles.h"

#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "model/tscanvas.h"

#include <QFileInfo>

#include <algorithm>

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
    work.setPixelFormat(TSBitmap::pf24bit);
    decode(work);
    target.setSize(work.width(), work.height());
    TSCanvas(target).CopyRect(target.rect(), work, work.rect());
}

} // namespace

ImageKind imageKindOfPath(const QString &path)
{
    const QString upper = path.toUpper();
    if (upper.contains(QLatin1String(".PNG")))
        return ImageKind::Png;
    if (upper.contains(QLatin1String(".GIF")))
        return ImageKind::Gif;
    if (upper.contains(QLatin1String(".JPG")))
        return ImageKind::Jpeg;
    if (upper.contains(QLatin1String(".BMP")))
        return ImageKind::Bmp;
    return ImageKind::None;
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
    if (upper.contains(QLatin1String(".BMP")))
        Bmp::readFile(path, target);
}

QRect fitImageInPanel(QSize picture, QSize panel)
{
    qint64 width = std::max(picture.width(), 0);
    qint64 height = std::max(picture.height(), 0);
    // 1 % smaller per pass, truncated; exact integer arithmetic. A panel of
    // no size ends the shrinking at 0 × 0.
    while ((width > panel.width() || height > panel.height()) && (width > 0 || height > 0)) {
        width = width * 99 / 100;
        height = height * 99 / 100;
    }
    if (width < 20)
        width = 20;
    if (height < 20)
        height = 20;
    const int left = panel.width() / 2 - int(width) / 2;
    const int top = panel.height() / 2 - int(height) / 2;
    return QRect(left, top, int(width), int(height));
}
