#pragma once

#include "burn/outputformat.h"
#include "model/photometadata.h"

#include <QString>
#include <QStringList>

#include <mutex>

class TBrandmerk;

// What a batch tells whoever shows its progress. Every call comes on the
// thread that called BurnEngine::run, so a window may repaint from it.
class BurnObserver
{
public:
    virtual ~BurnObserver() = default;
    // Once, before the first file: how many files the batch holds.
    virtual void fileCount(int count) { (void)count; }
    // Before each file, in selection order (a progress window steps its bar
    // and shows the path).
    virtual void fileStarting(int index, const QString &path) { (void)index, (void)path; }
    // After a file is done: `written` is the file now in the destination
    // folder, empty when the file was burnt but not written (keep file type
    // and a name of no known type).
    virtual void fileDone(int index, const QString &source, const QString &written)
    {
        (void)index, (void)source, (void)written;
    }
    // With keep going (BurnEngine::setKeepGoing): a file that could not be
    // read or written, with the error's text naming it; the batch goes on.
    virtual void fileFailed(int index, const QString &path, const QString &error)
    {
        (void)index, (void)path, (void)error;
    }
    // Something the user should know about a file that was still burnt
    // (only the first frame of an animated GIF, a file not written, a JPEG
    // whose quality could not be kept).
    virtual void notice(int index, const QString &path, const QString &text) { (void)index, (void)path, (void)text; }
    // About every 40 ms while the batch waits for a file: time to handle
    // input (a window lets its event loop run here, which is when a Cancel
    // button is seen) and to redraw.
    virtual void waiting() {}
};

struct BurnResult
{
    enum Status {
        Completed, // every file was burnt
        Cancelled, // stopped between files; the files before stay
        Failed,    // an error ended the batch at file `failedIndex`
    };
    Status status = Completed;
    int done = 0;          // files finished, in selection order from the first
    int written = 0;       // of those, files written into the destination folder
    int skipped = 0;       // of those, files left out as already in place
                           // (setSkipExisting)
    int failedIndex = -1;  // -1 when the batch failed before any file: the
                           // stampel draws nothing (no size, no logo picture)
    QString error;         // the error's own text, naming the file
    // With keep going: the files that failed (their errors, in selection
    // order); the batch still ran to its end (Completed).
    QStringList failures;
};

// Burns one stampel into a selection of picture files and writes the results
// into a destination folder, with several workers at once but with the
// meaning of one file after the other:
//
//  - results are written in selection order, so of two sources with the same
//    destination name the later wins, and a source that an earlier file
//    overwrites is read only after that file was written;
//  - an error at file k leaves the files before k written and none after k,
//    and ends the batch with the error's text;
//  - a cancel takes effect before the next file not yet written;
//  - every file is written as a SafeFile: to a temporary file in the
//    destination folder, renamed over its name only once complete, so
//    nothing half-written is ever left and a source that is its own
//    destination survives a failed write; a link at the name is replaced,
//    never written through, and a read-only file there ends the batch with
//    an error naming it;
//  - a JPEG or PNG file written carries what the metadata policy keeps of
//    its source's information (EXIF set upright and without the unmarked
//    thumbnail, colour profile, XMP, IPTC, comments; model/photometadata.h),
//    also where the JPEG's blocks are kept (see setKeepJpegQuality); a
//    damaged block is left out with a notice, never failing the file;
//  - a stampel that draws nothing (no size, a size past the limit, a logo
//    without its picture) ends the batch before the first file, with an
//    error naming its mark file: every photo would be re-encoded unmarked.
//
// Each worker holds at most one picture at a time (JPEG photos stored upright
// and written as JPEG not even that: their rows stream from the decoder
// through the stampel into the encoder) and reuses its buffers from photo to
// photo; a huge picture (more than 2^26 pixels) is held by one worker at a
// time and its memory given back once it is written. Memory the codecs free
// after a photo is kept for the next while the batch runs. The stampel is
// drawn once and shared; per picture only the part of it that lies on the
// picture is blended. Files are renamed into place on a thread of their own, so a slow
// disk does not hold up the thread that reports.
//
// A progress window drives it from the user-interface thread:
//
//     BurnEngine engine(stampel);            // the burn window's stampel
//     engine.setDestination(folder);
//     engine.setFormat(format);              // from the format dialog
//     BurnResult result = engine.run(selection, &window);
//     // window.fileCount          -> SetFileCount
//     // window.fileStarting       -> StepProgress, ShowFileName
//     // window.waiting            -> process pending events: repaints and
//     //                              the Cancel button, whose confirmed
//     //                              question calls engine.cancel()
//     // Completed: "Burning completed succesfully"; Failed: result.error in
//     // the error box; Cancelled: no message.
class BurnEngine
{
public:
    // The stampel must not change while a batch runs.
    explicit BurnEngine(TBrandmerk &stampel);
    ~BurnEngine();
    BurnEngine(const BurnEngine &) = delete;
    BurnEngine &operator=(const BurnEngine &) = delete;

    void setDestination(const QString &folder);
    QString destination() const;
    void setFormat(OutputFormat format);
    OutputFormat format() const;
    // What of each source's information its burnt file keeps (JPEG and PNG
    // files only): everything by default.
    void setMetadataPolicy(MetadataPolicy policy);
    MetadataPolicy metadataPolicy() const;
    // Pictures burnt at once; 0 (the default) takes one per processor core.
    void setJobs(int jobs);
    int jobs() const;
    // One per processor core.
    static int defaultJobs();
    // How many rasters of the stampel the last batch drew for the sizes it
    // has on the photos: one per distinct size when its size depends on the
    // photo, 0 for a stampel as designed (drawn once before the batch).
    quint64 sizesDrawn() const { return m_sizesDrawn; }
    // Why `stampel` cannot be burnt, naming its mark file: it draws nothing
    // (no size, a size past the limit, a logo without its picture), so every
    // photo would be re-encoded unmarked. Empty when it can be burnt. run()
    // ends with this error before its first file.
    static QString stampelProblem(TBrandmerk &stampel);
    // Whether JPEG photos stored upright and written as JPEG stream their
    // rows (the default) or are decoded whole first. Both give the same
    // file; the switch exists to compare them.
    void setStreaming(bool streaming);
    // "Keep JPEG quality" (off by default): a JPEG photo written as JPEG
    // keeps every 8 × 8 block the stampel does not touch exactly as stored,
    // and only the MCUs under the stampel are encoded again, with the
    // photo's own tables and sampling; the photo stays in the frame it was
    // stored in, with its orientation tag, which its EXIF keeps under every
    // metadata policy (under strip it is all that is kept); the rest of its
    // information is kept as on any other path. A photo whose blocks cannot be
    // kept (arithmetic coding, CMYK, data libjpeg will not encode again) is
    // burnt as usual, with a notice. A worker then holds the photo's blocks,
    // 128 bytes each: about the decoded picture's memory at 4:2:0, twice it
    // at 4:4:4.
    void setKeepJpegQuality(bool keep);
    bool keepJpegQuality() const;
    // The quality (1 to 100) of JPEG, WebP, AVIF and HEIC files written;
    // 0 (the default) takes each type's own (defaultQuality).
    void setQuality(int quality);
    // Pictures whose longer side is more than `longerSide` pixels are
    // resized to it (Lanczos-3) before the stampel is placed; 0 (the
    // default) keeps every size. Not with keep JPEG quality, whose blocks
    // keep their size: a resized JPEG is encoded again.
    void setResize(int longerSide);
    // The names the files are written under (without folder and extension,
    // one for each file of the batch, in its order), instead of the sources'
    // own: a renaming template's result. Empty: the sources' names.
    void setOutputNames(const QStringList &names);
    // Keep going: a file that cannot be read or written is reported
    // (BurnObserver::fileFailed, BurnResult::failures) and the batch goes on
    // with the next. Off by default: the first failure ends the batch.
    void setKeepGoing(bool keepGoing);
    // Leaves out every file whose destination name holds a file when the
    // batch starts (off by default): a burn run again after it was stopped
    // or killed picks up where it ended, since every file appears whole or
    // not at all. A file left out is reported done, with nothing written.
    void setSkipExisting(bool skip);
    bool skipExisting() const;

    // Burns `files` (full paths, in selection order) and returns when the
    // batch has ended. Reports through `observer` (may be null) on this
    // thread.
    BurnResult run(const QStringList &files, BurnObserver *observer = nullptr);

    // From any thread (or from an observer call): stop before the next file
    // not yet written. The file being waited for is still finished.
    void cancel();

private:
    struct Batch;
    TBrandmerk &m_stampel;
    quint64 m_sizesDrawn = 0;
    QString m_destination;
    OutputFormat m_format = OutputFormat::KeepFileType;
    MetadataPolicy m_metadata = MetadataPolicy::Keep;
    int m_jobs = 0;
    bool m_streaming = true;
    bool m_keepJpegQuality = false;
    int m_quality = 0;
    int m_resize = 0;
    QStringList m_outputNames;
    bool m_keepGoing = false;
    bool m_skipExisting = false;
    // The running batch, for cancel().
    std::mutex m_batchMutex;
    Batch *m_batch = nullptr;
};
