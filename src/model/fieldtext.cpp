/*
 * Parses text templates into segments and fills them from photo values. parse splits the text into
 * literal and field segments, checking field names and formats; on failure it leaves none. uses
 * tells a caller which values to gather. expand joins the literals with each field's value or
 * fallback. readExif fills the taken time and camera from an EXIF block through ExifReader, which
 * checks every offset it reads against the block.
 */
#include "model/fieldtext.h"

#include <QStringList>

#include <optional>

namespace {

const QStringList &knownFields()
{
    // The same list names the known fields in the error message parse gives.
    static const QStringList fields{QStringLiteral("file"),  QStringLiteral("name"),   QStringLiteral("n"),
                                    QStringLiteral("date"),  QStringLiteral("taken"),  QStringLiteral("camera"),
                                    QStringLiteral("width"), QStringLiteral("height")};
    return fields;
}

bool takesFormat(const QString &field)
{
    // Only these three take a format: a width for n, a date format for the others.
    return field == QLatin1String("n") || field == QLatin1String("date") || field == QLatin1String("taken");
}

// A small reader of the EXIF TIFF structure: only the few text tags the
// fields need, every offset checked against the block.
class ExifReader
{
public:
    explicit ExifReader(const QByteArray &data) : m_data(data)
    {
        // Little-endian needs "II*", big-endian "MM\0*"; anything else marks the reader invalid,
        // so find returns nothing and first returns 0.
        if (data.startsWith("II*"))
            m_little = true;
        else if (data.startsWith("MM\0*"))
            m_little = false;
        else
            m_valid = false;
    }

    std::optional<QByteArray> text(quint32 ifd, quint16 tag) const
    {
        const auto entry = find(ifd, tag);
        if (!entry)
            return std::nullopt;
        const quint16 type = u16(*entry + 2);
        const quint32 count = u32(*entry + 4);
        // Only ASCII-typed values (type 2) are read, of 1 to 4096 bytes.
        if (type != 2 || count == 0 || count > 4096)
            return std::nullopt;
        // Up to four bytes are stored in the entry itself, so the value starts at entry+8.
        const quint32 offset = count <= 4 ? *entry + 8 : u32(*entry + 8);
        // Widened to qint64 so offset + count cannot wrap.
        if (qint64(offset) + count > m_data.size())
            return std::nullopt;
        QByteArray value = m_data.mid(offset, count);
        // The text ends at its first NUL, and surrounding spaces are trimmed.
        const qsizetype nul = value.indexOf('\0');
        if (nul >= 0)
            value.truncate(nul);
        return value.trimmed();
    }

    std::optional<quint32> pointer(quint32 ifd, quint16 tag) const
    {
        const auto entry = find(ifd, tag);
        if (!entry)
            return std::nullopt;
        // The offset is read as four bytes, whatever type the entry claims.
        return u32(*entry + 8);
    }

    quint32 first() const { return m_valid && m_data.size() >= 8 ? u32(4) : 0; }

private:
    std::optional<quint32> find(quint32 ifd, quint16 tag) const
    {
        // An offset below 8 would lie in the header, which also makes a 0 from first() find
        // nothing.
        if (!m_valid || ifd < 8 || qint64(ifd) + 2 > m_data.size())
            return std::nullopt;
        const quint16 count = u16(ifd);
        for (quint32 i = 0; i < count; ++i) {
            const quint32 entry = ifd + 2 + 12 * i;
            // Stops at the first entry that crosses the end of the block.
            if (qint64(entry) + 12 > m_data.size())
                return std::nullopt;
            if (u16(entry) == tag)
                return entry;
        }
        return std::nullopt;
    }
    quint16 u16(quint32 at) const
    {
        // No bounds check here; find checks the entry's 12 bytes before calling this.
        const auto b = [&](quint32 i) { return quint16(quint8(m_data[qsizetype(at + i)])); };
        return m_little ? quint16(b(0) | b(1) << 8) : quint16(b(0) << 8 | b(1));
    }
    quint32 u32(quint32 at) const
    {
        // Returns 0 for bytes past the end, so a truncated block reads as offset 0.
        if (qint64(at) + 4 > m_data.size())
            return 0;
        const auto b = [&](quint32 i) { return quint32(quint8(m_data[qsizetype(at + i)])); };
        return m_little ? (b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24) : (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
    }

    const QByteArray &m_data;
    bool m_little = true;
    bool m_valid = true;
};

} // namespace

bool FieldText::parse(const QString &text, QString *error)
{
    m_segments.clear();
    // Clears the segments too, so after a failed parse expand returns an empty string.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        m_segments.clear();
        return false;
    };
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('}')) {
            // "}}" gives a literal "}", and a lone "}" is an error with a 1-based position.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
                literal += c;
                ++i;
                continue;
            }
            return fail(QStringLiteral("a '}' without its '{' at character %1 (write }} for the character)").arg(i + 1));
        }
        if (c != QLatin1Char('{')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
            literal += c;
            ++i;
            continue;
        }
        // The field ends at the next "}"; a "{" before it counts as unclosed, so "{a{b}" fails at
        // character 1.
        const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0)
            return fail(QStringLiteral("the field at character %1 has no closing '}'").arg(i + 1));
        const QString inside = text.mid(i + 1, close - i - 1);
        if (inside.contains(QLatin1Char('{')))
            return fail(QStringLiteral("the field at character %1 has no closing '}'").arg(i + 1));
        Segment segment;
        QString head = inside;
        // The first "|" starts the fallback, which is kept as written, colons included. In the
        // part before it, the first ":" splits off the format; the name is trimmed, the format is
        // not. "{ n:3|none}" gives field n, format "3" and fallback "none".
        const qsizetype bar = inside.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            segment.hasFallback = true;
            segment.fallback = inside.mid(bar + 1);
            head = inside.left(bar);
        }
        const qsizetype colon = head.indexOf(QLatin1Char(':'));
        segment.field = (colon >= 0 ? head.left(colon) : head).trimmed();
        if (colon >= 0) {
            segment.hasFormat = true;
            segment.format = head.mid(colon + 1);
        }
        if (!knownFields().contains(segment.field))
            return fail(QStringLiteral("unknown field {%1} (known: {%2})").arg(segment.field, knownFields().join(QStringLiteral("}, {"))));
        if (segment.hasFormat && !takesFormat(segment.field))
            return fail(QStringLiteral("the field {%1} takes no format").arg(segment.field));
        if (segment.hasFormat && segment.field == QLatin1String("n")) {
            bool ok = false;
            const int width = segment.format.toInt(&ok);
            // "{n:0}", "{n:13}" and "{n:x}" all fail here.
            if (!ok || width < 1 || width > 12)
                return fail(QStringLiteral("{n:%1}: the width must be a whole number from 1 to 12").arg(segment.format));
        }
        // An empty format such as "{date:}" is rejected rather than falling back to the default.
        if (segment.hasFormat && segment.format.isEmpty())
            return fail(QStringLiteral("{%1:}: the format is empty").arg(segment.field));
        // A pending literal is pushed first, so segments keep the order of the text.
        if (!literal.isEmpty()) {
            Segment text;
            text.literal = literal;
            m_segments << text;
            literal.clear();
        }
        m_segments << segment;
        // The loop's ++i then moves past the closing brace.
        i = close;
    }
    if (!literal.isEmpty()) {
        Segment segment;
        segment.literal = literal;
        m_segments << segment;
    }
    if (error)
        error->clear();
    return true;
}

bool FieldText::uses(const QString &field) const
{
    for (const Segment &segment : m_segments)
        if (segment.field == field)
            return true;
    return false;
}

QString FieldText::expand(const FieldValues &values) const
{
    QString out;
    for (const Segment &segment : m_segments) {
        // Only literal segments have an empty field, since parse accepts only known names.
        if (segment.field.isEmpty()) {
            out += segment.literal;
            continue;
        }
        const QString &f = segment.field;
        const QString dateFormat = segment.hasFormat ? segment.format : QStringLiteral("yyyy-MM-dd");
        QString value;
        if (f == QLatin1String("file"))
            value = values.file;
        else if (f == QLatin1String("name"))
            value = values.name;
        else if (f == QLatin1String("n"))
            value = QStringLiteral("%1").arg(values.number, segment.hasFormat ? segment.format.toInt() : 0, 10,
                                             QLatin1Char('0'));
        else if (f == QLatin1String("date"))
            value = values.date.isValid() ? values.date.toString(dateFormat) : QString();
        else if (f == QLatin1String("taken"))
            value = values.taken.isValid() ? values.taken.toString(dateFormat) : QString();
        else if (f == QLatin1String("camera"))
            value = values.camera;
        else if (f == QLatin1String("width"))
            value = values.width > 0 ? QString::number(values.width) : QString();
        else if (f == QLatin1String("height"))
            value = values.height > 0 ? QString::number(values.height) : QString();
        // An invalid time, a width or height of 0, or an empty name or camera gives an empty
        // value, which the fallback then replaces.
        out += value.isEmpty() && segment.hasFallback ? segment.fallback : value;
    }
    return out;
}

void FieldText::readExif(const QByteArray &exif, FieldValues &values)
{
    const ExifReader reader(exif);
    const quint32 ifd0 = reader.first();
    if (ifd0 == 0)
        return;
    std::optional<QByteArray> taken;
    // 0x8769 points to the Exif directory. DateTimeOriginal there is preferred; DateTime in the
    // first directory is used only when it is missing.
    if (const auto exifIfd = reader.pointer(ifd0, 0x8769))
        taken = reader.text(*exifIfd, 0x9003); // DateTimeOriginal
    if (!taken)
        taken = reader.text(ifd0, 0x0132); // DateTime
    if (taken) {
        // EXIF writes times as "yyyy:MM:dd HH:mm:ss"; text that does not parse leaves `taken`
        // unchanged.
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(*taken), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        if (time.isValid())
            values.taken = time;
    }
    const QString make = QString::fromUtf8(reader.text(ifd0, 0x010F).value_or(QByteArray()));
    const QString model = QString::fromUtf8(reader.text(ifd0, 0x0110).value_or(QByteArray()));
    // Many makers repeat their name in the model.
    if (!model.isEmpty())
        values.camera = model.startsWith(make, Qt::CaseInsensitive) || make.isEmpty() ? model : make + QLatin1Char(' ') + model;
    else if (!make.isEmpty())
        values.camera = make;
}
