/*
 * Turns four burn options into settings for the engine. The constructor defines them, and parse()
 * checks their values and stores them. select() picks the files of this part of the burn and, with
 * a rename template, their new names. apply() then passes it all to a BurnEngine. Calls must run
 * in the order parse(), select(), apply(), because apply() hands over the names that select() left
 * in m_names.
 */
#include "cli/burnoutputoptions.h"

#include "burn/burnengine.h"
#include "burn/burnshard.h"
#include "burn/renaming.h"
#include "cli/commands.h"

#include <QCommandLineParser>

// The help strings carry their own line breaks, and every option but --keep-going takes a value
// named by its third argument.
BurnOutputOptions::BurnOutputOptions()
    : m_qualityOption(QStringLiteral("quality"),
                      QStringLiteral("The quality of JPEG, WebP, AVIF and HEIC files written, 1 to 100 (default:\n"
                                     "JPEG 90, WebP 85, AVIF 70, HEIC 80)."),
                      QStringLiteral("Q")),
      m_resizeOption(QStringLiteral("resize"),
                     QStringLiteral("Resize each picture whose longer side is more than N pixels so that it is\n"
                                    "N (Lanczos-3); smaller pictures keep their size. The stampel is placed on\n"
                                    "the resized picture. Not with --preserve-jpeg."),
                     QStringLiteral("N")),
      m_renameOption(QStringLiteral("rename"),
                     QStringLiteral("Name the written files by TEMPLATE, the type's extension added. Fields:\n"
                                    "{name} {file} {n} {n:4} {date} {taken} {taken:yyyyMMdd} {camera}\n"
                                    "{width} {height}, {field|fallback}; {{ and }} for braces."),
                     QStringLiteral("TEMPLATE")),
      m_keepGoingOption(QStringLiteral("keep-going"),
                        QStringLiteral("A file that cannot be read or written is reported and the burn goes on\n"
                                       "with the next; the failures are listed at the end (exit status 1)."))
{
}

QList<QCommandLineOption> BurnOutputOptions::options() const
{
    return {m_qualityOption, m_resizeOption, m_renameOption, m_keepGoingOption};
}

QString BurnOutputOptions::helpText()
{
    return QStringLiteral(
        "\nWith --rename, names are computed before anything is burnt: two pictures that\n"
        "would get one name are refused, and nothing is written. {taken} and {camera}\n"
        "come from the photo's EXIF data, {date} is the file's modification time, {n}\n"
        "the picture's place in the burn from 1; times take a format such as\n"
        "{taken:yyyyMMdd-HHmmss}. A field without a value gives its fallback, or nothing.\n");
}

void BurnOutputOptions::parse(const QCommandLineParser &parser, OutputFormat format, bool preserveJpeg)
{
    (void)format;
    // A value that is not a whole number, or lies outside 1 to 100, is refused: '0', '101' and
    // '9.5' all throw, and the message quotes the text as typed.
    if (parser.isSet(m_qualityOption)) {
        bool ok = false;
        m_quality = parser.value(m_qualityOption).toInt(&ok);
        if (!ok || m_quality < 1 || m_quality > 100)
            throw UsageError{QStringLiteral("--quality wants a whole number from 1 to 100, not '%1'")
                                 .arg(parser.value(m_qualityOption))};
    }
    if (parser.isSet(m_resizeOption)) {
        bool ok = false;
        m_resize = parser.value(m_resizeOption).toInt(&ok);
        // The number is checked before the clash with --preserve-jpeg, so '--resize x
        // --preserve-jpeg' reports the bad number first.
        if (!ok || m_resize < 1)
            throw UsageError{QStringLiteral("--resize wants a whole number of pixels from 1 on, not '%1'")
                                 .arg(parser.value(m_resizeOption))};
        if (preserveJpeg)
            throw UsageError{QStringLiteral("--preserve-jpeg keeps a JPEG's blocks, so it cannot be resized: "
                                            "leave out --preserve-jpeg or --resize")};
    }
    if (parser.isSet(m_renameOption)) {
        const QString text = parser.value(m_renameOption);
        QString error;
        // The template's syntax is checked first, so a malformed template reports the parser's
        // error even if it also holds a '/' or is blank.
        if (!m_pattern.parse(text, &error))
            throw UsageError{QStringLiteral("--rename: %1").arg(error)};
        if (text.contains(QLatin1Char('/')))
            throw UsageError{QStringLiteral("--rename names a file, not a folder: no '/' in '%1'").arg(text)};
        if (text.trimmed().isEmpty())
            throw UsageError{QStringLiteral("--rename wants a template, such as '{taken:yyyyMMdd}-{n:4}'")};
        m_renaming = true;
    }
    // This is set on every call, while the other fields keep their earlier value when their option
    // is absent.
    m_keepGoing = parser.isSet(m_keepGoingOption);
}

QStringList BurnOutputOptions::select(const QStringList &selection, OutputFormat format, const BurnShard &shard)
{
    // Without a template the shard splits the selection itself, and no names are kept.
    if (!m_renaming)
        return shard.filter(selection, format);
    QString error;
    // Names are made for the whole selection, not just this part, so {n} and the duplicate check
    // come out the same on every machine. The loop below relies on one name per selected file, in
    // the same order.
    const QStringList names = renamedFiles(m_pattern, selection, format, m_resize, &error);
    if (!error.isEmpty())
        throw UsageError{error};
    QStringList files;
    m_names.clear();
    for (qsizetype i = 0; i < selection.size(); ++i) {
        // A file's part is decided by its new name plus the extension of the kind it is written
        // as, not by its source path.
        const QString written = names[i] + extensionOf(writtenKind(selection[i], format));
        if (shard.isWhole() || BurnShard::partOf(written, shard.count) == shard.index) {
            files << selection[i];
            m_names << names[i];
        }
    }
    return files;
}

void BurnOutputOptions::apply(BurnEngine &engine) const
{
    // Quality and resize are passed even when their options were not given, as 0.
    engine.setQuality(m_quality);
    engine.setResize(m_resize);
    engine.setKeepGoing(m_keepGoing);
    if (m_renaming)
        engine.setOutputNames(m_names);
}
