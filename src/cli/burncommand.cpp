/*
 * Implements the burn subcommand. It declares the options, checks the whole command line and every
 * path, and then loads and checks the stampel. It narrows the file list through the output options
 * and the shard, and either prints that list or creates the destination and runs a BurnEngine.
 * CliProgress receives the engine's callbacks during the run, draws the bar on standard error,
 * echoes written paths and forwards a first interrupt as a cancel. After the run, the result's
 * status picks the summary line and the exit code.
 */
#include "cli/commands.h"

#include "burn/burnengine.h"
#include "burn/burnshard.h"
#include "burn/fileselection.h"
#include "burn/outputformat.h"
#include "burn/timeleft.h"
#include "cli/burnoutputoptions.h"
#include "cli/sizeoptions.h"
#include "model/brandmerk.h"
#include "model/imagefiles.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/terminal.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

// stampel burn --mark MARK.bmk --dest DIR [options] PATH...
//
// Burns a stampel into picture files as the program's burn window does:
// folders are scanned as the window scans a dropped folder, results go into
// the destination folder under the sources' names, in their own type or one
// chosen type. Standard output carries what scripts read (the written paths
// with --verbose, the summary); standard error the progress bar (on a
// terminal only), warnings and the error that ended the batch.

namespace {

// Progress on standard error: a bar with the count, the rate and the time
// left, redrawn in place at most ten times a second; warnings and verbose
// lines pass through it. Also hands a first Ctrl+C to the engine as a
// cancel.
class CliProgress : public BurnObserver
{
public:
    // m_bar enables drawing, m_quiet suppresses warnings and m_verbose echoes written paths. The
    // clock starts here, so rates and the final time count from construction.
    CliProgress(BurnEngine &engine, const QString &command, bool bar, bool quiet, bool verbose)
        : m_engine(engine), m_command(command), m_bar(bar), m_quiet(quiet), m_verbose(verbose)
    {
        m_clock.start();
    }

    // Until this arrives m_count is 0, and draw shows nothing.
    void fileCount(int count) override { m_count = count; }
    void fileStarting(int, const QString &) override
    {
        // The interrupt flag is polled on each file start and while waiting, so a Ctrl+C takes
        // effect at the next such callback.
        checkInterrupt();
        draw(false);
    }
    void fileDone(int, const QString &, const QString &written) override
    {
        ++m_done;
        // The bar is cleared from standard error first, so on a terminal the path line is not
        // written over a half-drawn bar.
        if (m_verbose && !written.isEmpty()) {
            clearBar();
            const QByteArray bytes = Files::encodeName(written);
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        draw(false);
    }
    // A failed file does not raise m_done. Its error is printed even under --quiet, and the bar is
    // redrawn at once.
    void fileFailed(int, const QString &, const QString &error) override
    {
        clearBar();
        printError(m_command, error);
        draw(true);
    }
    void notice(int, const QString &path, const QString &text) override
    {
        // Under --quiet warnings are dropped entirely; errors still come through fileFailed.
        if (m_quiet)
            return;
        clearBar();
        printError(m_command, QStringLiteral("warning: %1: %2").arg(path, text));
        draw(true);
    }
    void waiting() override
    {
        checkInterrupt();
        draw(false);
    }

    void end() { clearBar(); }
    bool interrupted() const { return m_interrupted; }
    // Nanoseconds divided by 1e9, so the summary's time keeps sub-millisecond precision.
    double seconds() const { return double(m_clock.nsecsElapsed()) / 1e9; }

private:
    void checkInterrupt()
    {
        // Only the first interrupt cancels the engine; later polls find m_interrupted set and do
        // nothing.
        if (!m_interrupted && Terminal::interrupted()) {
            m_interrupted = true;
            m_engine.cancel();
        }
    }

    void draw(bool force)
    {
        if (!m_bar || m_count <= 0)
            return;
        const qint64 now = m_clock.elapsed();
        // Unforced draws within 100 ms of the last one are skipped. The first draw, and the first
        // after clearBar, always happen because m_drawn is false.
        if (!force && m_drawn && now - m_lastDraw < 100)
            return;
        m_lastDraw = now;
        m_drawn = true;
        const double seconds = double(now) / 1000.0;
        QString rate = QStringLiteral("-- files/s");
        QString left = QStringLiteral("--:-- left");
        if (m_done > 0 && seconds > 0) {
            // Example: 5 files done in 2 s gives 2.5 files/s, shown with one decimal because it is
            // below 10. With 20 files, the 15 left take 15 / 2.5 = 6 s, which goes to
            // formatDuration.
            const double perSecond = m_done / seconds;
            rate = QStringLiteral("%1 files/s").arg(perSecond, 0, 'f', perSecond < 10 ? 1 : 0);
            left = QStringLiteral("%1 left").arg(formatDuration((m_count - m_done) / perSecond));
        }
        const QString counts = QStringLiteral(" %1/%2  %3  %4").arg(m_done).arg(m_count).arg(rate, left);
        // The bar width is the terminal width minus the counts text and three more columns,
        // clamped to 10 to 40. For example, 100 columns and 30 characters of counts give 67,
        // clamped to 40.
        const int width = std::max(10, std::min(40, Terminal::standardErrorColumns() - int(counts.size()) - 3));
        // Computed in 64 bits before dividing. Width 40 with 5 of 20 done gives 10 '#' followed by
        // 30 '.'.
        const int filled = int(qint64(width) * m_done / m_count);
        const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
        // "\r" returns to the line start and "\x1b[K" erases what is left of the old, possibly
        // longer, line.
        std::fprintf(stderr, "\r[%s]%s\x1b[K", qUtf8Printable(bar), qUtf8Printable(counts));
        std::fflush(stderr);
    }

    void clearBar()
    {
        // Nothing is written when no bar is on screen, so clearing twice, or with the bar
        // disabled, costs no output.
        if (!m_drawn)
            return;
        std::fprintf(stderr, "\r\x1b[K");
        std::fflush(stderr);
        m_drawn = false;
    }

    BurnEngine &m_engine;
    QString m_command;
    bool m_bar;
    bool m_quiet;
    bool m_verbose;
    QElapsedTimer m_clock;
    int m_count = 0;
    int m_done = 0;
    qint64 m_lastDraw = 0;
    bool m_drawn = false;
    bool m_interrupted = false;
};

// The generic subcommand help is followed by this command's notes, the output options' help and
// the exit statuses.
QString helpText(const QCommandLineParser &parser, const QString &name)
{
    return subcommandHelp(parser, name) + QStringLiteral(
        "\nEach picture is written into DIR under its own name, with the extension of the\n"
        "type written: .bmp, .JPG, .PNG or .gif. A file of that name is replaced; a\n"
        "source is only replaced when DIR is its own folder. Files are written one after\n"
        "the other in the order given, so of two with the same name the later wins.\n"
        "Every file is written completely or not at all. A link in DIR is replaced by\n"
        "the burnt file, never written through; a read-only file in DIR is not replaced.\n"
        "\n"
        "A JPEG, PNG, WebP, AVIF, HEIC or TIFF file keeps its source's EXIF data (set upright, without the\n"
        "thumbnail of the unmarked photo), colour profile, XMP, IPTC and comments, as\n"
        "--metadata says. A damaged block is left out with a warning; the photo is\n"
        "still burnt.\n"
        "\n"
        "The first file that cannot be read or written ends the burn (unless --keep-going):\n"
        "the files before it stay written, later files are not touched. Ctrl+C, SIGTERM and SIGHUP stop the\n"
        "burn before the next file; a file being written when the burn is killed never\n"
        "shows in DIR (where the file system allows files without a name; elsewhere a\n"
        "hidden temporary file may stay behind, which no folder burn takes for a photo).\n"
        "\n"
        "A folder's pictures are taken in the order a file manager shows their names\n"
        "(p2 before p10), leaving out hidden files (.name) and temporary ones (name~,\n"
        ".tmp, .part, .crdownload). Names are taken byte for byte, also where they are\n"
        "not UTF-8; a JPEG libjpeg warns about (damaged data) is burnt with a warning\n"
        "naming it.\n"
        "\n"
        "With --shard K/N, N burns of the same PATHs into one DIR, one for each K from 1\n"
        "to N, on one machine or several, together write exactly the files of one burn:\n"
        "a file's part depends only on the name it is written under, so sources that\n"
        "write the same name share a part and the later still wins.\n")
        + BurnOutputOptions::helpText() + QStringLiteral(
        "\n"
        "Exit status: 0 when every file was written, 1 when a file failed (its error is\n"
        "printed) or the burn was interrupted, 2 for a wrong command line.\n");
}

} // namespace

int runBurnCommand(const QStringList &arguments)
{
    // The command name is the first argument; an empty list gives an empty name.
    const QString name = arguments.value(0);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Burns a stampel into picture files (BMP, JPEG, PNG, GIF, TIFF, WebP, HEIC, AVIF) and\n"
        "writes the results into\n"
        "a destination folder."));
    parser.addPositionalArgument(QStringLiteral("PATH"),
        QStringLiteral("A picture file (.bmp, .jpg, .jpeg, .png, .gif, .tif, .webp, .heic, .avif, or\n"
                       "a picture by its content), or a folder: its picture files are burnt; other\n"
                       "files in it are reported as skipped. Each file is taken once; names that differ in letter case\n"
                       "are different files."),
        QStringLiteral("PATH..."));
    const QCommandLineOption markOption(QStringLiteral("mark"),
        QStringLiteral("The stampel to burn: a mark file (its .bmp beside it for a logo stampel)."),
        QStringLiteral("MARK.bmk"));
    const QCommandLineOption destOption(QStringLiteral("dest"),
        QStringLiteral("The folder the burnt pictures are written into; created when missing."),
        QStringLiteral("DIR"));
    const QCommandLineOption formatOption(QStringLiteral("format"),
        QStringLiteral("keep: each picture keeps its type (the default); bmp, jpg, png, gif, tiff,\n"
                       "webp, avif or heic: every picture is written in that type (see --quality)."),
        QStringLiteral("keep|bmp|jpg|png|gif|tiff|webp|avif|heic"), QStringLiteral("keep"));
    const QCommandLineOption metadataOption(QStringLiteral("metadata"),
        QStringLiteral("What JPEG and PNG files keep of their source's information (camera data,\n"
                       "copyright, caption, colour profile): keep (the default) keeps all of it;\n"
                       "no-location all but GPS data and place names; strip none. BMP and GIF\n"
                       "files keep none. A JPEG written with --preserve-jpeg keeps its own\n"
                       "orientation tag, also under strip."),
        QStringLiteral("keep|no-location|strip"), QStringLiteral("keep"));
    const QCommandLineOption preserveOption(QStringLiteral("preserve-jpeg"),
        QStringLiteral("Keep JPEG quality: a JPEG written as JPEG keeps every 8 x 8 block the stampel\n"
                       "does not touch exactly as stored; only the stampel's area is encoded again,\n"
                       "at the photo's own quality. A photo stored on its side keeps its orientation\n"
                       "tag; its other information is kept as --metadata says. A JPEG this cannot\n"
                       "be done for (arithmetic coding, CMYK) is written at quality 90, with a\n"
                       "warning."));
    const QCommandLineOption recursiveOption({QStringLiteral("r"), QStringLiteral("recursive")},
        QStringLiteral("Also burn the pictures in the subfolders of a folder (each subfolder's\n"
                       "pictures where it is listed). Hidden, read-only and linked folders are\n"
                       "left out."));
    const QCommandLineOption jobsOption({QStringLiteral("j"), QStringLiteral("jobs")},
        QStringLiteral("Burn N pictures at once (default: one per processor core, here %1).")
            .arg(BurnEngine::defaultJobs()),
        QStringLiteral("N"));
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
        QStringLiteral("No progress bar, warnings or summary; only errors."));
    const QCommandLineOption verboseOption({QStringLiteral("v"), QStringLiteral("verbose")},
        QStringLiteral("Print the path of every file written, one a line, as it is written."));
    const QCommandLineOption shardOption(QStringLiteral("shard"),
        QStringLiteral("Burn only the K-th of N parts of the pictures (K from 1 to N), for a burn\n"
                       "split across N machines or processes writing into one DIR."),
        QStringLiteral("K/N"));
    const QCommandLineOption listOption(QStringLiteral("list"),
        QStringLiteral("Print the pictures the burn would take (after the folder scan and\n"
                       "--shard), one path a line as the system's bytes (see --null), and burn\n"
                       "nothing. --mark and --dest may be left out; a mark file given is checked."));
    const QCommandLineOption nullOption(QStringLiteral("null"),
        QStringLiteral("With --list: end each path with a NUL byte instead of a line break, as\n"
                       "find -print0 does, for names that may hold line breaks (xargs -0 reads it)."));
    const QCommandLineOption skipOption(QStringLiteral("skip-existing"),
        QStringLiteral("Leave out every picture whose burnt file is already in DIR, as for a burn\n"
                       "that was stopped and is run again: files appear whole or not at all, so one\n"
                       "in place is complete. The summary counts the pictures skipped."));
    const QCommandLineOption smoothOption(QStringLiteral("smooth"),
        QStringLiteral("Smooth letter edges, whatever the mark file says."));
    parser.addOptions({markOption, destOption, formatOption, metadataOption, preserveOption, recursiveOption,
                       jobsOption, quietOption, verboseOption, shardOption, listOption, nullOption, skipOption,
                       smoothOption});
    BurnOutputOptions outputOptions;
    parser.addOptions(outputOptions.options());
    const SizeOptions sizeOptions;
    parser.addOptions(sizeOptions.options());

    // Everything below runs inside runReportingErrors with the command name, so a UsageError or
    // StampelError thrown anywhere ends the lambda there.
    return runReportingErrors(name, [&]() -> int {
        // A true result leads to printing the full help to standard output and exiting with
        // ExitOk.
        if (parseArguments(parser, arguments)) {
            std::printf("%s", qUtf8Printable(helpText(parser, name)));
            return ExitOk;
        }
        const bool list = parser.isSet(listOption);
        // --list needs neither a mark nor a destination; any other run needs both. An empty --dest
        // counts as missing.
        if (!parser.isSet(markOption) && !list)
            throw UsageError{QStringLiteral("no stampel given (--mark MARK.bmk)")};
        if ((!parser.isSet(destOption) || parser.value(destOption).isEmpty()) && !list)
            throw UsageError{QStringLiteral("no destination folder given (--dest DIR)")};
        OutputFormat format = OutputFormat::KeepFileType;
        if (!outputFormatFromName(parser.value(formatOption), format))
            throw UsageError{QStringLiteral("--format wants keep, bmp, jpg, png, gif, tiff, webp, avif or heic, not '%1'")
                                 .arg(parser.value(formatOption))};
        MetadataPolicy metadata = MetadataPolicy::Keep;
        if (!metadataPolicyFromName(parser.value(metadataOption), metadata))
            throw UsageError{QStringLiteral("--metadata wants keep, no-location or strip, not '%1'")
                                 .arg(parser.value(metadataOption))};
        // Without -j, 0 goes to the engine. The summary reports whatever engine.jobs() then holds.
        // "0", "-3" and "abc" are rejected.
        int jobs = 0;
        if (parser.isSet(jobsOption)) {
            bool ok = false;
            jobs = parser.value(jobsOption).toInt(&ok);
            if (!ok || jobs < 1)
                throw UsageError{QStringLiteral("--jobs wants a whole number from 1 on, not '%1'")
                                     .arg(parser.value(jobsOption))};
        }
        BurnShard shard;
        // Without --shard the default BurnShard stays, which the summary treats as the whole burn
        // through isWhole.
        if (parser.isSet(shardOption) && !BurnShard::parse(parser.value(shardOption), shard))
            throw UsageError{QStringLiteral("--shard wants K/N, whole numbers with 1 <= K <= N, not '%1'")
                                 .arg(parser.value(shardOption))};
        // The output options are parsed after --format, since they receive the chosen format and
        // whether --preserve-jpeg is set.
        outputOptions.parse(parser, format, parser.isSet(preserveOption));
        // --null is only meaningful for --list output, so on its own it is a command-line error.
        if (parser.isSet(nullOption) && !list)
            throw UsageError{QStringLiteral("--null goes with --list")};
        const QStringList paths = parser.positionalArguments();
        if (paths.isEmpty())
            throw UsageError{QStringLiteral("no pictures or folders given")};
        const bool quiet = parser.isSet(quietOption);

        // Named files are taken as the burn window's file list offers them:
        // by their names. Everything is checked before anything is burnt.
        FileSelection selection;
        // Every path is checked before the mark is loaded or anything is written, so a wrong path
        // aborts with nothing burnt.
        for (const QString &path : paths) {
            const QFileInfo info(path);
            if (info.isDir()) {
                // Folders are scanned under their cleaned absolute path, so "photos/../pics" and
                // "pics" name the same folder.
                selection.ScanFolder(QDir::cleanPath(info.absoluteFilePath()), parser.isSet(recursiveOption));
            } else if (!info.exists()) {
                throw StampelError(QStringLiteral("%1: no such file or folder").arg(path));
            } else if (!info.isFile()) {
                // A named pipe would keep the burn waiting for a writer.
                const QString kind = Files::specialKind(path);
                throw StampelError(kind.isEmpty() ? QStringLiteral("%1: not a regular file").arg(path)
                                                  : QStringLiteral("%1: %2, not a picture file").arg(path, kind));
            } else {
                // A named file must be recognised as a picture; unlike files inside a scanned
                // folder, it is not merely skipped.
                if (!FileSelection::IsPictureFile(info.absoluteFilePath()))
                    throw UsageError{QStringLiteral("%1: not a picture (BMP, JPEG, PNG, GIF, TIFF, WebP, HEIC or AVIF)")
                                         .arg(path)};
                selection.AddToSelection(QDir::cleanPath(info.absoluteFilePath()));
            }
        }

        // Without --mark, which only --list allows, the stampel stays default-constructed and is
        // never burnt.
        TBrandmerk stampel;
        if (parser.isSet(markOption)) {
            loadMarkFile(parser.value(markOption), stampel);
            // --smooth overrides the mark file's own edge setting.
            if (parser.isSet(smoothOption))
                stampel.UseSmoothEdges(true);
            // Sizes are applied after smoothing and before stampelProblem, so the check sees the
            // stampel exactly as it will be burnt.
            sizeOptions.apply(parser, stampel);
            const QString problem = BurnEngine::stampelProblem(stampel);
            if (!problem.isEmpty())
                throw StampelError(problem);
        }
        // Files a folder scan passed over are reported here, after the stampel check, unless
        // --quiet is set.
        if (!quiet)
            for (const QString &skipped : selection.skipped())
                printError(name, QStringLiteral("warning: %1: not a picture, skipped").arg(skipped));
        // An empty selection is an error, but only before sharding.
        if (selection.isEmpty())
            throw StampelError(QStringLiteral("No images selected for burning"));
        // A part may well be empty (more machines than pictures): that part
        // has nothing to do, which is no error.
        const QStringList files = outputOptions.select(selection.files(), format, shard);
        // The list is printed and the command returns before the destination is checked or
        // created, so --list never touches DIR.
        if (list) {
            // The bytes of each name, as the system holds them.
            const char end = parser.isSet(nullOption) ? '\0' : '\n';
            for (const QString &file : files) {
                const QByteArray bytes = Files::encodeName(file);
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                std::fputc(end, stdout);
            }
            return ExitOk;
        }

        const QString destination = parser.value(destOption);
        const QFileInfo destinationInfo(destination);
        // An existing path that is not a folder is refused.
        if (destinationInfo.exists() && !destinationInfo.isDir())
            throw StampelError(QStringLiteral("%1: not a folder").arg(destination));
        QString why;
        // A missing destination is created with all its parent folders. why receives the reason
        // when that fails.
        if (!destinationInfo.exists()
            && !Files::createFolderPath(QDir::cleanPath(destinationInfo.absoluteFilePath()), &why))
            throw StampelError(QStringLiteral("Unable to create directory %1").arg(why));

        BurnEngine engine(stampel);
        engine.setDestination(destination);
        engine.setFormat(format);
        engine.setMetadataPolicy(metadata);
        engine.setJobs(jobs);
        engine.setKeepJpegQuality(parser.isSet(preserveOption));
        outputOptions.apply(engine);
        engine.setSkipExisting(parser.isSet(skipOption));
        // The bar is drawn only without --quiet and only when standard error is a terminal, so
        // redirected output carries no control sequences.
        CliProgress progress(engine, name, !quiet && Terminal::standardErrorIsTerminal(), quiet,
                             parser.isSet(verboseOption));
        // Interrupt catching starts just before the run, so a Ctrl+C during setup is not turned
        // into a cancel.
        Terminal::catchInterrupt();
        const BurnResult result = engine.run(files, &progress);
        // The bar is cleared before any summary is printed.
        progress.end();

        const int total = int(files.size());
        // A run that completed but recorded failures still exits with ExitFailure. The failures
        // are listed on standard output unless --quiet is set.
        if (result.status == BurnResult::Completed && !result.failures.isEmpty()) {
            if (!quiet) {
                std::printf("Burnt %d of %d files into %s; %d failed:\n", result.written, total,
                            qUtf8Printable(destination), int(result.failures.size()));
                for (const QString &failure : result.failures)
                    std::printf("  %s\n", qUtf8Printable(failure));
            }
            return ExitFailure;
        }
        switch (result.status) {
        case BurnResult::Completed:
            if (!quiet) {
                const double seconds = progress.seconds();
                const QString part = shard.isWhole()
                    ? QString()
                    : QStringLiteral(" (part %1 of %2)").arg(shard.index).arg(shard.count);
                // The time per file divides by all files taken, skipped ones included. For
                // example, 2.00 s for 40 files shows 50.0 ms a file. With no files it shows 0.
                std::printf("Burnt %d files%s into %s in %.2f s (%.1f ms a file, %d %s).\n", result.written,
                            qUtf8Printable(part), qUtf8Printable(destination), seconds,
                            total > 0 ? seconds * 1000.0 / total : 0.0, engine.jobs(),
                            engine.jobs() == 1 ? "job" : "jobs");
                if (result.skipped > 0)
                    std::printf("Skipped %d %s already in place.\n", result.skipped,
                                result.skipped == 1 ? "file" : "files");
            }
            return ExitOk;
        case BurnResult::Failed:
            printError(name, result.error);
            // failedIndex is zero-based, so 4 is reported as "file 5".
            if (!quiet && result.failedIndex >= 0)
                std::printf("Stopped at file %d of %d; the %d files before it were written into %s.\n",
                            result.failedIndex + 1, total, result.written, qUtf8Printable(destination));
            return ExitFailure;
        case BurnResult::Cancelled:
            // "interrupted" is printed even under --quiet.
            printError(name, QStringLiteral("interrupted"));
            if (!quiet)
                std::printf("Stopped after %d of %d files, written into %s.\n", result.done, total,
                            qUtf8Printable(destination));
            return ExitFailure;
        }
        // Reached only for a status outside the three cases above.
        return ExitFailure;
    });
}
