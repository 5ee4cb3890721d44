#include "desktop/manualbrowser.h"

#include <QImage>
#include <QPixmap>
#include <QList>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtMath>

#include <utility>

namespace {

// Where a picture's own size is kept once it was first looked at, so that
// fitting again starts from it rather than from an earlier fit.
constexpr int kNaturalWidth = QTextFormat::UserProperty + 1;
constexpr int kNaturalHeight = QTextFormat::UserProperty + 2;

// The picture a page names, as the document holds it: the file's bytes until
// it was drawn, an image after.
QImage pictureOf(const QVariant &resource)
{
    switch (resource.typeId()) {
    case QMetaType::QImage:
        return resource.value<QImage>();
    case QMetaType::QPixmap:
        return resource.value<QPixmap>().toImage();
    default:
        return QImage::fromData(resource.toByteArray());
    }
}

} // namespace

ManualBrowser::ManualBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
}

void ManualBrowser::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    QTextBrowser::doSetSource(name, type);
    fitPictures();
}

void ManualBrowser::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    fitPictures();
}

void ManualBrowser::fitPictures()
{
    // Room for the vertical scroll bar is always left, so that its coming
    // and going cannot make the fit swing back and forth.
    const int scrollBar = verticalScrollBar()->isVisible() ? 0 : verticalScrollBar()->sizeHint().width();
    const qreal page = viewport()->width() - scrollBar - 2 * document()->documentMargin();
    if (page <= 0)
        return;

    struct Picture
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> changed;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // A picture's room is the width of the page less the indentation of
        // its paragraph.
        const qreal room = page - block.blockFormat().leftMargin() - block.blockFormat().rightMargin()
                         - block.blockFormat().indent() * document()->indentWidth();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!format.hasProperty(kNaturalWidth)) {
                const QImage image = pictureOf(document()->resource(QTextDocument::ImageResource, QUrl(format.name())));
                const qreal width = format.width() > 0 ? format.width() : image.width();
                const qreal height = format.height() > 0 ? format.height()
                                   : format.width() > 0 && image.width() > 0 ? image.height() * format.width() / image.width()
                                                                             : image.height();
                if (width <= 0 || height <= 0)
                    continue;
                format.setProperty(kNaturalWidth, width);
                format.setProperty(kNaturalHeight, height);
            }
            const qreal width = format.doubleProperty(kNaturalWidth);
            const qreal height = format.doubleProperty(kNaturalHeight);
            const qreal scale = room > 0 && width > room ? room / width : 1.0;
            const qreal fitWidth = qFloor(width * scale);
            if (format.width() == fitWidth && format.hasProperty(QTextFormat::ImageHeight))
                continue;
            format.setWidth(fitWidth);
            format.setHeight(qFloor(height * scale));
            changed.append({fragment.position(), fragment.length(), format});
        }
    }
    // Applied after the walk, which a change of format would disturb.
    for (const Picture &picture : std::as_const(changed)) {
        QTextCursor cursor(document());
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
}
