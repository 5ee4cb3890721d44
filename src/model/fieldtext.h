#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Text with fields taken from a photo, as a renaming template or a stampel's
// text uses them:
//
//   {file}            the file's name with its extension
//   {name}            the file's name without its extension
//   {n} {n:4}         the photo's number in the batch, from 1; with a width,
//                     padded with zeros to that many digits
//   {date} {date:fmt} the file's modification time
//   {taken} {taken:fmt}  when the photo was taken (EXIF DateTimeOriginal,
//                     else DateTime)
//   {camera}          the camera's maker and model (EXIF)
//   {width} {height}  the picture's size in pixels
//   {field|fallback}  the fallback text where the field has no value
//   {{ and }}         a literal { and }
//
// Times are formatted with Qt's date format ("yyyyMMdd", "HHmmss"; default
// "yyyy-MM-dd"). An unknown field, a format where none is taken, or an
// unclosed brace is an error naming it. Headless: no file is read here.
struct FieldValues
{
    QString file;
    QString name;
    int number = 0;
    QDateTime date;
    QDateTime taken;  // invalid: unknown
    QString camera;   // empty: unknown
    int width = 0;    // 0: unknown
    int height = 0;
};

class FieldText
{
public:
    // Parses `text`; on an error returns false with `error` saying what and
    // where ("unknown field {foo}").
    bool parse(const QString &text, QString *error);

    // Whether the text uses a field ("taken", "width" ...), so that a caller
    // reads only what is needed.
    bool uses(const QString &field) const;

    QString expand(const FieldValues &values) const;

    // Fills `taken` and `camera` from an EXIF block (the TIFF structure);
    // leaves them as they are where the block does not hold them.
    static void readExif(const QByteArray &exif, FieldValues &values);

private:
    struct Segment
    {
        QString literal;  // a literal when `field` is empty
        QString field;
        QString format;
        bool hasFormat = false;
        bool hasFallback = false;
        QString fallback;
    };
    QList<Segment> m_segments;
};
