// Draws the pictures Stampelier ships: the program icon in every size, the
// toolbar pictures, the tip dialog's picture, the about box's photograph, the
// splash picture "logo.jpg", the empty picture "empty.gif" (the editor's
// surface without an example, and the burn window's panel before a picture is
// clicked) and the diagrams of the manual. The pictures are
// committed; run script/pictures after changing this file or one of the SVG
// sources.
//
//     makepictures SOURCE_DIR
//
// Everything is drawn from code and the hand-written SVG files, with a fixed
// random seed, so a run gives the same pictures every time.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTextStream>

#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QString g_source;

QString sourcePath(const QString &relative)
{
    return QDir(g_source).filePath(relative);
}

void save(const QImage &image, const QString &relative, int quality = -1)
{
    const QString path = sourcePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, nullptr, quality)) {
        std::fprintf(stderr, "makepictures: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(relative));
}

// Qt writes no GIF; the palette picture goes through giflib.
void saveGif(const QImage &picture, const QString &relative)
{
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QString path = sourcePath(relative);
    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    bool ok = gif != nullptr;
    if (ok) {
        QList<QRgb> table = indexed.colorTable();
        table.resize(256, qRgb(0, 0, 0));
        GifColorType colors[256];
        for (int i = 0; i < 256; ++i)
            colors[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                     GifByteType(qBlue(table[i]))};
        ColorMapObject *map = GifMakeMapObject(256, colors);
        EGifSetGifVersion(gif, false);
        ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
            && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < indexed.height(); ++y)
            ok = EGifPutLine(gif, const_cast<GifByteType *>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
        GifFreeMapObject(map);
        ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "makepictures: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    // giflib creates the file readable by its owner only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    std::printf("%s\n", qPrintable(relative));
}

QImage renderSvg(const QString &relative, int size)
{
    QSvgRenderer renderer(sourcePath(relative));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "makepictures: cannot read %s\n", qPrintable(relative));
        std::exit(1);
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// A ridge line across `width`, as a path closed along the bottom of `area`.
QPainterPath ridge(const QRectF &area, double baseY, double roughness, int steps, QRandomGenerator &random)
{
    QPainterPath path;
    path.moveTo(area.left(), area.bottom());
    double y = baseY;
    for (int i = 0; i <= steps; ++i) {
        const double x = area.left() + area.width() * i / steps;
        y += (random.generateDouble() - 0.5) * roughness;
        y = std::clamp(y, baseY - roughness * 1.5, baseY + roughness * 1.5);
        path.lineTo(x, y);
    }
    path.lineTo(area.right(), area.bottom());
    path.closeSubpath();
    return path;
}

// An evening landscape: sky, sun, three rows of hills and a lake.
void paintLandscape(QPainter &painter, const QRectF &area, quint32 seed)
{
    QRandomGenerator random(seed);
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(0x2c, 0x4f, 0x8a));
    sky.setColorAt(0.45, QColor(0xe9, 0x9a, 0x6b));
    sky.setColorAt(0.62, QColor(0xf6, 0xd0, 0x8c));
    painter.fillRect(area, sky);

    const QPointF sun(area.left() + area.width() * 0.68, area.top() + area.height() * 0.42);
    const double sunRadius = area.width() * 0.05 + area.height() * 0.025;
    QRadialGradient glow(sun, sunRadius * 4);
    glow.setColorAt(0, QColor(255, 240, 200, 200));
    glow.setColorAt(1, QColor(255, 240, 200, 0));
    painter.setBrush(glow);
    painter.drawEllipse(sun, sunRadius * 4, sunRadius * 4);
    painter.setBrush(QColor(0xff, 0xf1, 0xc4));
    painter.drawEllipse(sun, sunRadius, sunRadius);

    const QColor hills[] = {QColor(0x8a, 0x7f, 0xa8), QColor(0x5b, 0x5f, 0x8c), QColor(0x33, 0x44, 0x5e)};
    const double bases[] = {0.52, 0.6, 0.68};
    const double rough[] = {0.09, 0.07, 0.05};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(hills[i]);
        painter.drawPath(ridge(area, area.top() + area.height() * bases[i], area.height() * rough[i], 14 + 6 * i, random));
    }

    // The lake mirrors the sky, darker, with a streak of sun on it.
    const QRectF lake(area.left(), area.top() + area.height() * 0.76, area.width(), area.height() * 0.24);
    QLinearGradient water(lake.topLeft(), lake.bottomLeft());
    water.setColorAt(0, QColor(0xd9, 0x9c, 0x7a));
    water.setColorAt(1, QColor(0x22, 0x33, 0x55));
    painter.setBrush(water);
    painter.drawRect(lake);
    for (int i = 0; i < 6; ++i) {
        const double w = sunRadius * (2.4 - i * 0.3);
        const double y = lake.top() + 3 + i * lake.height() / 8;
        painter.setBrush(QColor(255, 236, 190, 150 - i * 20));
        painter.drawEllipse(QRectF(sun.x() - w / 2, y, w, 3));
    }
    painter.restore();
}

// Text drawn as a stampel: white letters over a grey shadow `depth` pixels
// down and right, `seeThrough` percent of the picture showing through.
void paintStampelText(QPainter &painter, const QPointF &at, const QString &text, const QFont &font, int depth,
                      int seeThrough, const QColor &color = Qt::white, const QColor &shadow = QColor(40, 40, 40))
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(1.0 - seeThrough / 100.0);
    painter.setFont(font);
    if (depth > 0) {
        painter.setPen(shadow);
        painter.drawText(at + QPointF(depth, depth), text);
    }
    painter.setPen(color);
    painter.drawText(at, text);
    painter.restore();
}

QFont stampelFont(const QString &family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void makeIcons()
{
    for (int size : {16, 22, 24})
        save(renderSvg(QStringLiteral("resources/icons/stampelier-small.svg"), size),
             QStringLiteral("resources/icons/stampelier-%1.png").arg(size));
    for (int size : {32, 48, 64, 128, 256})
        save(renderSvg(QStringLiteral("resources/icons/stampelier.svg"), size),
             QStringLiteral("resources/icons/stampelier-%1.png").arg(size));
    // Beside the program under its own name, where the installer looks for
    // the icon of the program's shortcuts.
    save(renderSvg(QStringLiteral("resources/icons/stampelier.svg"), 256), QStringLiteral("resources/Stampelier.png"));
    save(renderSvg(QStringLiteral("src/desktop/pictures/tip.svg"), 48), QStringLiteral("src/desktop/pictures/tip.png"));
    // The main window's toolbar, at its size and twice that for dense screens.
    for (const char *name : {"new", "open", "save", "properties", "burn", "help"})
        for (int size : {24, 48})
            save(renderSvg(QStringLiteral("src/desktop/pictures/toolbar/%1.svg").arg(QLatin1String(name)), size),
                 QStringLiteral("src/desktop/pictures/toolbar/%1-%2.png").arg(QLatin1String(name)).arg(size));
    // The stampel browser: its toolbar at the main window's size, the list's
    // entries at 16 pixels; each twice that for dense screens.
    for (const char *name : {"up", "newfolder", "remove"})
        for (int size : {24, 48})
            save(renderSvg(QStringLiteral("src/desktop/pictures/%1.svg").arg(QLatin1String(name)), size),
                 QStringLiteral("src/desktop/pictures/%1-%2.png").arg(QLatin1String(name)).arg(size));
    for (const char *name : {"folder", "textstampel", "imagestampel"})
        for (int size : {16, 32})
            save(renderSvg(QStringLiteral("src/desktop/pictures/%1.svg").arg(QLatin1String(name)), size),
                 QStringLiteral("src/desktop/pictures/%1-%2.png").arg(QLatin1String(name)).arg(size));
    // The new-stampel wizard's page pictures, 64 pixels and 128.
    for (const char *name : {"wizard-name", "wizard-kind", "wizard-text", "wizard-finish"})
        for (int size : {64, 128})
            save(renderSvg(QStringLiteral("src/editor/pictures/%1.svg").arg(QLatin1String(name)), size),
                 QStringLiteral("src/editor/pictures/%1-%2.png").arg(QLatin1String(name)).arg(size));
}

// The about box's photograph, 204 × 305: a landscape with a vertical credit
// line burnt in along the right edge.
void makeAboutPhoto()
{
    QImage image(204, 305, QImage::Format_RGB32);
    QPainter painter(&image);
    paintLandscape(painter, image.rect(), 7);
    painter.save();
    painter.translate(image.width() - 10, image.height() - 12);
    painter.rotate(-90);
    paintStampelText(painter, QPointF(0, 0), QStringLiteral("\u00A9 Korvel Software"),
                     stampelFont(QStringLiteral("Liberation Serif"), 17, true), 2, 20);
    painter.restore();
    painter.end();
    save(image, QStringLiteral("src/desktop/pictures/about.png"));
}

// "logo.jpg": the splash picture, 573 × 469 so that the splash window keeps
// its design size of 575 × 471.
void makeSplash()
{
    QImage image(573, 469, QImage::Format_RGB32);
    QPainter painter(&image);
    paintLandscape(painter, image.rect(), 11);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, image.height());
    shade.setColorAt(0, QColor(10, 20, 40, 150));
    shade.setColorAt(0.45, QColor(10, 20, 40, 40));
    shade.setColorAt(1, QColor(10, 20, 40, 0));
    painter.fillRect(image.rect(), shade);

    const QImage seal = renderSvg(QStringLiteral("resources/icons/stampelier.svg"), 112);
    painter.drawImage(36, 34, seal);
    paintStampelText(painter, QPointF(164, 92), QStringLiteral("Stampelier Pro"),
                     stampelFont(QStringLiteral("Liberation Sans"), 50, true), 3, 0);
    paintStampelText(painter, QPointF(168, 128), QStringLiteral("Version 1.5"),
                     stampelFont(QStringLiteral("Liberation Sans"), 22, false), 2, 0);
    paintStampelText(painter, QPointF(36, 196), QStringLiteral("Your mark on every photograph."),
                     stampelFont(QStringLiteral("Liberation Serif"), 24, false), 2, 10, QColor(255, 248, 230));
    paintStampelText(painter, QPointF(image.width() - 176, image.height() - 18),
                     QStringLiteral("\u00A9 Korvel Software"),
                     stampelFont(QStringLiteral("Liberation Sans"), 15, true), 1, 25);
    painter.end();
    save(image, QStringLiteral("resources/logo.jpg"), 92);
}

const QString kManual = QStringLiteral("resources/Stampelier Manual/images/");

// The picture an editor shows under its stampel while no example is
// chosen, and the burn window behind its example: a plain light surface that
// says what it is, quiet enough not to compete with the stampel.
void makeEmptyPicture()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0xDC, 0xDC, 0xDC));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(QColor(0xC8, 0xC8, 0xC8));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(0x9A, 0x9A, 0x9A));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("No example picture"));
    painter.end();
    saveGif(image, QStringLiteral("resources/empty.gif"));
}

// A photograph with a framed stampel anchored right and bottom, and the two
// distances measured from the edges.
void makeDistances()
{
    QImage image(560, 340, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect photo(30, 20, 440, 290);
    paintLandscape(painter, photo, 3);
    const QRect mark(photo.right() - 40 - 190, photo.bottom() - 30 - 50, 190, 50);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mark);
    paintStampelText(painter, QPointF(mark.left() + 12, mark.top() + 34), QStringLiteral("\u00A9 Anna Visser"),
                     stampelFont(QStringLiteral("Liberation Serif"), 28, true), 2, 0);

    const QColor measure(0xff, 0xe0, 0x66);
    painter.setPen(QPen(measure, 2));
    auto arrow = [&](QPointF a, QPointF b) {
        painter.drawLine(a, b);
        const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
        const QPointF n(-d.y(), d.x());
        for (const QPointF &tip : {a, b}) {
            const QPointF back = tip == a ? d : -d;
            QPolygonF head({tip, tip + back * 8 + n * 4, tip + back * 8 - n * 4});
            painter.setBrush(measure);
            painter.drawPolygon(head);
        }
    };
    const double midY = mark.center().y();
    arrow(QPointF(mark.right() + 2, midY), QPointF(photo.right() + 1, midY));
    const double midX = mark.center().x();
    arrow(QPointF(midX, mark.bottom() + 2), QPointF(midX, photo.bottom() + 1));

    painter.setFont(stampelFont(QStringLiteral("Liberation Sans"), 15, true));
    painter.setPen(Qt::black);
    painter.drawText(QPointF(photo.right() + 12, midY + 5), QStringLiteral("Right"));
    painter.drawText(QPointF(midX - 22, photo.bottom() + 24), QStringLiteral("Bottom"));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(photo.right() + 8, midY), QPointF(photo.right() + 2, midY));
    painter.end();
    save(image, kManual + QStringLiteral("distances.png"));
}

// Nine small photographs, each with the stampel where one anchor set puts it.
void makeAnchors()
{
    const int tileW = 180, tileH = 120, gap = 14, captionH = 24;
    QImage image(3 * tileW + 4 * gap, 3 * (tileH + captionH) + 3 * gap, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const char *names[3][3] = {{"Left Top", "Top Center", "Right Top"},
                               {"Left Center", "Center", "Right Center"},
                               {"Left Bottom", "Bottom Center", "Right Bottom"}};
    const int markW = 62, markH = 22, edge = 8;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect tile(gap + column * (tileW + gap), gap + row * (tileH + captionH + gap), tileW, tileH);
            paintLandscape(painter, tile, 21 + row * 3 + column);
            const int x = column == 0 ? tile.left() + edge
                        : column == 1 ? tile.left() + tileW / 2 - markW / 2
                                      : tile.right() + 1 - edge - markW;
            const int y = row == 0 ? tile.top() + edge
                        : row == 1 ? tile.top() + tileH / 2 - markH / 2
                                   : tile.bottom() + 1 - edge - markH;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 215));
            painter.drawRect(x, y, markW, markH);
            painter.setPen(QColor(0xb7, 0x1c, 0x1c));
            painter.setFont(stampelFont(QStringLiteral("Liberation Serif"), 13, true));
            painter.drawText(QRect(x, y, markW, markH), Qt::AlignCenter, QStringLiteral("\u00A9 2026"));
            painter.setPen(Qt::black);
            painter.setFont(stampelFont(QStringLiteral("Liberation Sans"), 13, false));
            painter.drawText(QRect(tile.left(), tile.bottom() + 2, tileW, captionH), Qt::AlignCenter,
                             QStringLiteral("(%1)").arg(QLatin1String(names[row][column])));
        }
    }
    painter.end();
    save(image, kManual + QStringLiteral("anchors.png"));
}

// The same rights notice at 0, 50 and 80 % see-through.
void makeSeeThrough()
{
    const int tileW = 200, tileH = 130, gap = 14, captionH = 24;
    QImage image(3 * tileW + 4 * gap, tileH + captionH + 2 * gap, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int values[] = {0, 50, 80};
    for (int i = 0; i < 3; ++i) {
        const QRect tile(gap + i * (tileW + gap), gap, tileW, tileH);
        paintLandscape(painter, tile, 5);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(1.0 - values[i] / 100.0);
        const QRect mark(tile.left() + 30, tile.top() + 38, tileW - 60, 54);
        painter.fillRect(mark, QColor(0xfe, 0xfe, 0xfe));
        painter.setPen(QColor(0x22, 0x22, 0x22));
        painter.setFont(stampelFont(QStringLiteral("Liberation Serif"), 19, true));
        painter.drawText(mark, Qt::AlignCenter, QStringLiteral("\u00A9 All rights\nreserved"));
        painter.restore();
        painter.setPen(Qt::black);
        painter.setFont(stampelFont(QStringLiteral("Liberation Sans"), 13, false));
        painter.drawText(QRect(tile.left(), tile.bottom() + 2, tileW, captionH), Qt::AlignCenter,
                         QStringLiteral("See-through %1%").arg(values[i]));
    }
    painter.end();
    save(image, kManual + QStringLiteral("seethrough.png"));
}

// A logo stampel on a white background, burnt without and with "Transparent".
void makeKeyedBackground()
{
    const int tileW = 240, tileH = 150, gap = 14, captionH = 24;
    QImage image(2 * tileW + 3 * gap, tileH + captionH + 2 * gap, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QImage seal = renderSvg(QStringLiteral("resources/icons/stampelier.svg"), 72);
    for (int i = 0; i < 2; ++i) {
        const QRect tile(gap + i * (tileW + gap), gap, tileW, tileH);
        paintLandscape(painter, tile, 9);
        const QRect mark(tile.right() + 1 - 8 - 84, tile.bottom() + 1 - 8 - 84, 84, 84);
        QImage logo(mark.size(), QImage::Format_RGB32);
        logo.fill(QColor(0xfe, 0xfe, 0xfe));
        {
            QPainter logoPainter(&logo);
            logoPainter.drawImage(6, 6, seal);
        }
        if (i == 1) {
            // Keyed out: every pixel of exactly the background colour shows
            // the photograph.
            logo = logo.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < logo.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(logo.scanLine(y));
                for (int x = 0; x < logo.width(); ++x)
                    if ((line[x] & 0xffffff) == 0xfefefe)
                        line[x] = 0;
            }
        }
        painter.drawImage(mark.topLeft(), logo);
        painter.setPen(Qt::black);
        painter.setFont(stampelFont(QStringLiteral("Liberation Sans"), 13, false));
        painter.drawText(QRect(tile.left(), tile.bottom() + 2, tileW, captionH), Qt::AlignCenter,
                         i == 0 ? QStringLiteral("Transparent off") : QStringLiteral("Transparent on"));
    }
    painter.end();
    save(image, kManual + QStringLiteral("keyed.png"));
}

// A photograph as it comes out of a burn: a credit line with a shadow,
// anchored right and bottom.
void makeBurnExample()
{
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    paintLandscape(painter, image.rect(), 17);
    paintStampelText(painter, QPointF(image.width() - 250, image.height() - 16),
                     QStringLiteral("\u00A9 2026 Anna Visser"),
                     stampelFont(QStringLiteral("Liberation Serif"), 24, true), 2, 0);
    painter.end();
    save(image, kManual + QStringLiteral("burnt-photo.png"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makepictures SOURCE_DIR\n");
        return 2;
    }
    g_source = QString::fromLocal8Bit(argv[1]);
    makeIcons();
    makeAboutPhoto();
    makeSplash();
    makeEmptyPicture();
    makeDistances();
    makeAnchors();
    makeSeeThrough();
    makeKeyedBackground();
    makeBurnExample();
    return 0;
}
