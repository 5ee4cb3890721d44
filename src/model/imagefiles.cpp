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
        Png::readFile(path, target);
    if (upper.contains(QLatin1String(".GIF")) && fileExists(path))
        Gif::readFile(path, target);
    if (upper.contains(QLatin1String(".JPG")) && fileExists(path)) {
        if (target.pixelFormat() == TSBitmap::pf24bit) {
            // The decoded picture covers the whole target, so decoding
            // straight into it gives what taking its size and drawing it
            // would, without a second copy.
            Jpeg::readFile(path, target);
        } else {
            TSBitmap picture;
            Jpeg::readFile(path, picture);
            target.setSize(picture.width(), picture.height());
            TSCanvas(target).Draw(0, 0, picture);
        }
    }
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
