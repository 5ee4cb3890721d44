/*
 * Works out a new name for each file of a burn from a field pattern, in selection order, and gives
 * up on the whole list with a message when one name comes out empty or two files would be written
 * under the same name. Pictures are opened only when the pattern uses their fields: the taken and
 * camera fields need metadata, and the width and height fields need the size.
 */
#include "burn/renaming.h"

#include "burn/burnimage.h"
#include "model/codecs/jpegdecoder.h"
#include "model/fieldtext.h"
#include "model/photometadata.h"
#include "model/resize.h"
#include "model/tsbitmap.h"

#include <QFileInfo>
#include <QHash>

namespace {

// What the fields need of one file that its name does not tell.
void readPicture(const QString &path, bool exif, bool size, int resize, FieldValues &values)
{
    QSize pictureSize;
    PhotoMetadata metadata;
    // JPEG files go through JpegDecoder, which gives the size and, when asked, the metadata; other
    // types are decoded in full into a bitmap thrown away afterwards.
    if (decodedKind(path) == ImageKind::Jpeg) {
        JpegDecoder decoder;
        decoder.setReadMetadata(exif);
        decoder.openFile(path);
        pictureSize = QSize(decoder.width(), decoder.height());
        metadata = decoder.metadata();
    } else {
        TSBitmap picture;
        decodeImage(path, picture, exif ? &metadata : nullptr);
        pictureSize = QSize(picture.width(), picture.height());
    }
    if (exif)
        FieldText::readExif(metadata.exif, values);
    if (size) {
        // The fields get the size after Resize::fitLongerSide with the burn's resize value, not
        // the size as read.
        pictureSize = Resize::fitLongerSide(pictureSize, resize);
        values.width = pictureSize.width();
        values.height = pictureSize.height();
    }
}

} // namespace

QStringList renamedFiles(const FieldText &pattern, const QStringList &files, OutputFormat format, int resize,
                         QString *error)
{
    const bool exif = pattern.uses(QStringLiteral("taken")) || pattern.uses(QStringLiteral("camera"));
    const bool size = pattern.uses(QStringLiteral("width")) || pattern.uses(QStringLiteral("height"));
    QStringList names;
    QHash<QString, int> taken; // written name -> file index
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        const QFileInfo info(path);
        FieldValues values;
        values.file = info.fileName();
        // The name without the last extension only: "a.b.jpg" is "a.b".
        const qsizetype dot = values.file.lastIndexOf(QLatin1Char('.'));
        // A dot at 0 is no extension: ".jpg" keeps ".jpg" as its name.
        values.name = dot > 0 ? values.file.left(dot) : values.file;
        // Numbers count from 1 in selection order, so {n} differs for every file.
        values.number = i + 1;
        values.date = info.lastModified();
        if (exif || size)
            readPicture(path, exif, size, resize, values);
        QString name = pattern.expand(values);
        // A slash or NUL would make the result more than one plain file name, so each becomes "_".
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        name.replace(QChar(0), QLatin1Char('_'));
        // A blank, "." or ".." name cannot be a file of its own; one such file stops the whole
        // list.
        if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
            if (error)
                *error = QStringLiteral("--rename gives %1 no name").arg(path);
            return QStringList();
        }
        // Clashes are checked on the full written name, compared exactly: under keep file type "a"
        // from a JPEG and "a" from a PNG become "a.JPG" and "a.PNG" and do not clash.
        const QString written = name + extensionOf(writtenKind(path, format));
        const auto clash = taken.constFind(written);
        if (clash != taken.constEnd()) {
            if (error)
                *error = QStringLiteral("--rename gives both %1 and %2 the name %3; nothing was burnt (a field "
                                        "such as {n} tells them apart)")
                             .arg(files[clash.value()], path, written);
            return QStringList();
        }
        // The index kept is that of the first file, so the message can name both.
        taken.insert(written, i);
        names << name;
    }
    return names;
}
