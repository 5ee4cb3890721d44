#pragma once

#include "burn/outputformat.h"
#include "model/fieldtext.h"

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

class BurnEngine;
struct BurnShard;
class QCommandLineParser;

// The options of `stampel burn` that shape what is written: --quality,
// --resize, --rename and --keep-going. Kept apart from the rest of the
// command so each can be read on its own.
class BurnOutputOptions
{
public:
    BurnOutputOptions();
    QList<QCommandLineOption> options() const;
    // The text the command's help adds about them.
    static QString helpText();

    // Reads the options; throws UsageError for a wrong value or a
    // combination that cannot be done (--preserve-jpeg with --resize).
    void parse(const QCommandLineParser &parser, OutputFormat format, bool preserveJpeg);

    // The files of this burn's part (all of them for a whole burn). With
    // --rename the names are computed here over the whole selection, so
    // that {n} numbers the photos alike on every machine of a split burn
    // and a file's part follows the name it is written under; two files
    // with one name are refused (UsageError) before anything is burnt.
    QStringList select(const QStringList &selection, OutputFormat format, const BurnShard &shard);

    // Sets the engine up for the files select() returned.
    void apply(BurnEngine &engine) const;

    bool keepGoing() const { return m_keepGoing; }

private:
    QCommandLineOption m_qualityOption;
    QCommandLineOption m_resizeOption;
    QCommandLineOption m_renameOption;
    QCommandLineOption m_keepGoingOption;
    int m_quality = 0;
    int m_resize = 0;
    bool m_renaming = false;
    FieldText m_pattern;
    QStringList m_names; // of the files select() returned
    bool m_keepGoing = false;
};
