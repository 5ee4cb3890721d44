#include "platform/inifile.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Windows-1252 for the bytes 0x80..0x9F; the five bytes it leaves undefined
// map to the control characters of the same value, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A line break inside a written name or value would end the line early and
// let the rest of the text pass for further keys or sections of the file.
// Names read from a file go through it too (a lone CR may stand inside a
// line), so that a name read can be written back to the same line.
QString singleLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    reload();
}

void IniFile::reload()
{
    QByteArray data;
    bool unreadable = false;
    bool exists = false;
    Files::attributes(m_path, &exists);
    if (exists) {
        // A named pipe or a device under the name (a link to /dev/zero) is
        // never read: one would keep the program waiting, the other fill its
        // memory. Like a file too large for an INI file, it reads as empty
        // and is never written.
        unreadable = !Files::readRegularFile(m_path, MaxFileSize, &data, nullptr);
        if (unreadable)
            data.clear();
    }
    loadFromData(data);
    m_unreadable = unreadable;
}

void IniFile::loadFromData(const QByteArray &data)
{
    m_lines.clear();
    m_dirty = false;
    m_crlf = false;
    m_unreadable = false;
    const QString text = decodeText(data);
    qsizetype start = 0;
    bool first = true;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        qsizetype lineEnd = end;
        const bool cr = lineEnd > start && text.at(lineEnd - 1) == QLatin1Char('\r');
        if (cr)
            --lineEnd;
        if (first && end < text.size())
            m_crlf = cr;
        first = false;
        m_lines.append(parseLine(text.mid(start, lineEnd - start)));
        start = end + 1;
    }
}

IniFile::Line IniFile::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        // The name runs to the last "]", so a name holding "]" reads back.
        const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Line::Section;
            line.name = singleLine(trimmed.mid(1, close - 1)).trimmed();
        }
        return line;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        line.kind = Line::Key;
        line.name = singleLine(text.left(equals)).trimmed();
        line.value = text.mid(equals + 1);
    }
    return line;
}

QByteArray IniFile::toData() const
{
    QString text;
    qsizetype size = 0;
    for (const Line &line : m_lines)
        size += line.text.size() + 2;
    text.reserve(size);
    const QLatin1StringView eol = m_crlf ? QLatin1StringView("\r\n") : QLatin1StringView("\n");
    for (const Line &line : m_lines) {
        text += line.text;
        text += eol;
    }
    return text.toUtf8();
}

void IniFile::save()
{
    if (!m_dirty)
        return;
    const StampelError failure(QStringLiteral("Unable to write to %1").arg(m_path));
    // A file that exists but could not be read would lose its content.
    if (m_path.isEmpty() || m_unreadable)
        throw failure;
    // The file is replaced as every file is (SafeFile), which refuses a
    // read-only file. A link at the name stays a link: a settings or mark
    // file kept elsewhere through a link is meant to be written there, so
    // the file it points to is the one replaced. A read-only folder, which
    // only root could write into, is refused too.
    QString target = m_path;
    bool exists = false;
    if (Files::attributes(m_path, &exists) & Files::ReparsePoint) {
        target = QFileInfo(m_path).canonicalFilePath();
        if (target.isEmpty())
            throw failure;
    }
    if (exists && !Files::isWritable(target))
        throw failure;
    if (!Files::isWritable(QFileInfo(target).absolutePath()))
        throw failure;

    try {
        SafeWrite::writeFile(target, toData());
    } catch (const StampelError &) {
        throw failure;
    }
    m_dirty = false;
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == Line::Section && sameName(line.name, section))
            return i;
    }
    return -1;
}

int IniFile::nextSection(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && m_lines.at(i).kind != Line::Section)
        ++i;
    return i;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    if (sectionLine < 0)
        return -1;
    const int end = nextSection(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == Line::Key && sameName(line.name, key))
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    const int end = nextSection(sectionLine);
    int after = sectionLine + 1;
    for (int i = sectionLine + 1; i < end; ++i) {
        if (m_lines.at(i).kind == Line::Key)
            after = i + 1;
    }
    return after;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    const int header = findSection(section);
    if (header < 0)
        return names;
    const int end = nextSection(header);
    for (int i = header + 1; i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == Line::Key && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int index = findKey(findSection(section), key);
    if (index < 0)
        return defaultValue;
    QString value = m_lines.at(index).value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    if (value.size() > MaxValueLength) {
        // Never keep half of a surrogate pair.
        int length = MaxValueLength;
        if (value.at(length - 1).isHighSurrogate())
            --length;
        value.truncate(length);
    }
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return parseInteger(readString(section, key), defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = singleLine(section).trimmed();
    const QString keyName = singleLine(key).trimmed();
    const QString text = singleLine(value);
    m_dirty = true;
    int header = findSection(sectionName);
    if (header < 0) {
        m_lines.append(parseLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
        m_lines.append(parseLine(keyName + QLatin1Char('=') + text));
        return;
    }
    const int index = findKey(header, keyName);
    if (index >= 0) {
        // Keep the name as the file spells it.
        Line &line = m_lines[index];
        line.value = text;
        line.text = line.name + QLatin1Char('=') + text;
        return;
    }
    m_lines.insert(sectionEnd(header), parseLine(keyName + QLatin1Char('=') + text));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::createSection(const QString &section)
{
    const QString sectionName = singleLine(section).trimmed();
    if (findSection(sectionName) >= 0)
        return;
    m_lines.append(parseLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
    m_dirty = true;
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const int header = findSection(section);
    int index;
    while ((index = findKey(header, key)) >= 0) {
        m_lines.removeAt(index);
        m_dirty = true;
    }
}

void IniFile::eraseSection(const QString &section)
{
    int header;
    while ((header = findSection(section)) >= 0) {
        m_lines.remove(header, nextSection(header) - header);
        m_dirty = true;
    }
}

void IniFile::writeValue(const QString &path, const QString &section, const QString &key, const QString &value)
{
    IniFile file(path);
    file.writeString(section, key, value);
    file.save();
}

int IniFile::parseInteger(const QString &text, int defaultValue)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return defaultValue;

    // Hexadecimal takes the full 32 bits ("$80000008" is negative); decimal
    // must fit a signed 32-bit integer.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 value = 0;
    for (; i < n; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0 || digit >= base)
            return defaultValue;
        value = value * quint64(base) + quint64(digit);
        if (value > limit)
            return defaultValue;
    }
    quint32 bits = quint32(value);
    if (negative)
        bits = 0u - bits;
    return int(bits);
}

QString IniFile::decodeText(const QByteArray &bytes)
{
    // Editors that add a byte-order mark to a file that has one already
    // leave several; none of them is text.
    QByteArrayView view(bytes);
    while (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;

    // The marks say the file meant to be UTF-8; read as Windows-1252 they
    // would become "ï»¿" in front of the first line.
    text.resize(view.size());
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char byte : view) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
    }
    return text;
}
