#include "burn/burnengine.h"

#include "burn/burnimage.h"
#include "burn/jpegblockburn.h"
#include "model/brandmerk.h"
#include "model/codecs/codecio.h"
#include "model/codecs/exiforientation.h"
#include "model/codecs/jpegblockeditor.h"
#include "model/codecs/jpegdecoder.h"
#include "model/codecs/jpegencoder.h"
#include "model/stampelrastercache.h"
#include "model/resize.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/keepfreedmemory.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {

// Rows handed from the decoder to the encoder at a time.
constexpr int kChunkRows = 16;
// A picture of more pixels than this is huge: one worker at a time may hold
// one (192 MiB at 24 bits; the largest allowed is four times that), and its
// memory is given back once it is written.
constexpr qint64 kLargePicturePixels = qint64(1) << 26;
// How often the waiting batch hands control to its observer.
constexpr std::chrono::milliseconds kWaitSlice(40);

// Thrown inside a worker when the file it burns is no longer wanted (an
// earlier file failed, or the batch was cancelled).
struct Aborted
{
};

struct Item
{
    QString source;
    QString destination;  // empty: burnt but not written
    ImageKind kind = ImageKind::None;    // of the source's path
    ImageKind written = ImageKind::None; // the type written
    int after = -1;       // an earlier file whose destination is this source
    bool skip = false;    // its destination was in place before the batch
};

struct Outcome
{
    bool ready = false;   // the worker is done with it
    bool settled = false; // renamed into place, or failed
    std::unique_ptr<SafeFile> file; // written, not yet renamed into place
    QString error;
    QStringList notices;
};

// Buffers a worker keeps from picture to picture: fresh memory for every
// photo would cost more than the stampel.
struct WorkerBuffers
{
    TSBitmap picture;  // a whole decoded picture
    TSBitmap band;     // the rows under the stampel of a streamed photo
    TSBitmap raster;   // the stampel blended with its background
    TSBitmap turned;   // the MCUs under the stampel of a kept JPEG, upright
    std::vector<unsigned char> chunk; // rows passed straight through

    // Gives back what a huge picture took, so that a worker holds it only
    // while it burns it.
    void dropLarge()
    {
        for (TSBitmap *bitmap : {&picture, &band, &raster, &turned})
            if (qint64(bitmap->width()) * bitmap->height() > kLargePicturePixels)
                *bitmap = TSBitmap();
    }
};

// How a path is compared with another to find out whether two name the same
// file: its folder resolved where it exists, and letter case ignored (a
// needless wait at worst).
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return ((canonical.isEmpty() ? QDir::cleanPath(folder) : canonical) + QLatin1Char('/') + info.fileName())
        .toLower();
}

// Written on a worker thread, renamed into place by the committer.
std::unique_ptr<SafeFile> openOutput(const QString &path)
{
    auto file = std::make_unique<SafeFile>(path);
    file->begin();
    return file;
}

} // namespace

QString BurnEngine::stampelProblem(TBrandmerk &stampel)
{
    if (!stampel.UnblendedBitmap().isEmpty())
        return QString();
    QString why;
    if (stampel.MarkType == 1 && stampel.Logo.isEmpty())
        why = QStringLiteral("the logo stampel has no picture (its .bmp file is missing or empty)");
    else if (stampel.Width() <= 0 || stampel.Height() <= 0)
        why = QStringLiteral("the stampel is empty (%1 × %2 pixels)").arg(stampel.Width()).arg(stampel.Height());
    else if (!TSBitmap::sizeAllowed(stampel.Width(), stampel.Height()))
        why = QStringLiteral("the stampel is too large (%1 × %2 pixels; at most %3 pixels on a side and %4 "
                             "megapixels are supported)")
                  .arg(stampel.Width())
                  .arg(stampel.Height())
                  .arg(TSBitmap::kMaxSide)
                  .arg(TSBitmap::kMaxPixels / 1000000);
    else
        why = QStringLiteral("the stampel could not be drawn (out of memory)");
    why += QStringLiteral("; nothing was burnt");
    if (stampel.FileName().isEmpty())
        return why.left(1).toUpper() + why.mid(1);
    return QStringLiteral("%1: %2").arg(stampel.FileName(), why);
}

namespace {

QString animatedNotice(const DecodedImage &decoded)
{
    if (decoded.kind == ImageKind::Tiff)
        return QStringLiteral("a TIFF of %1 pages: only the first was burnt and written").arg(decoded.frames);
    return QStringLiteral("an animated GIF of %1 images: only the first was burnt and written").arg(decoded.frames);
}

QString notWrittenNotice()
{
    return QStringLiteral("the name holds none of .bmp, .jpg, .png or .gif, so under keep file type "
                          "it was burnt but not written");
}

QString decoderNotice(const QString &warnings)
{
    return QStringLiteral("the JPEG data is damaged; libjpeg read it as it could, so parts of the picture "
                          "may be wrong (%1)")
        .arg(warnings);
}

QString blocksNotKeptNotice(const QString &why)
{
    return QStringLiteral("its JPEG quality could not be kept (%1), so it was decoded and encoded again at "
                          "quality 90")
        .arg(why);
}

} // namespace

struct BurnEngine::Batch
{
    Batch(const TBrandmerk &stampel, bool streaming, MetadataPolicy metadata, bool keepJpeg, bool skipExisting)
        : stampel(stampel), streaming(streaming), metadata(metadata), keepJpeg(keepJpeg), skipExisting(skipExisting)
    {
    }

    const TBrandmerk &stampel;
    const bool streaming;
    const MetadataPolicy metadata;
    const bool keepJpeg;
    int quality = 0;         // 0: each type's default
    int resize = 0;          // the longest side written; 0: as decoded
    bool keepGoing = false;
    const bool skipExisting;
    QSize raster;            // the stampel's size as drawn (rotated)
    // The stampel at the sizes it has on the photos, when its size depends
    // on the photo: each size drawn once, shared by the workers.
    StampelRasterCache rasters;

    PlacedStampel place(QSize photo, const QString &name)
    {
        try {
            return placeStampel(stampel, photo, rasters);
        } catch (const StampelError &e) {
            throw StampelError(QStringLiteral("Unable to burn %1: %2").arg(name, e.message()));
        }
    }
    std::vector<Item> items;
    std::vector<Outcome> outcomes;
    int window = 1;          // files begun but not yet written, at most

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable outcomeReady;
    int nextToStart = 0;
    int committed = 0;       // files done, from the first
    int released = -1;       // the last file announced, which may be written
    bool cancelRequested = false;
    // Files from this index on are no longer wanted. Written under `mutex`,
    // read by workers without it between rows.
    std::atomic<int> stopAt{0};

    // One worker at a time may take the memory for a huge picture: several
    // at once would add up past what the machine has. -1: nobody holds it.
    int largeHolder = -1;
    std::condition_variable largeReleased;
    struct LargeGate;

    void prepare(const QStringList &files, const QString &destination, OutputFormat format, int jobs,
                 const QStringList &names);
    void work();
    void commitAll();
    void burn(int index, WorkerBuffers &buffers, LargeGate &gate, Outcome &outcome);
    void stream(int index, JpegDecoder &decoder, WorkerBuffers &buffers, Outcome &outcome);
    PhotoMetadata blocksFor(const Item &item, const PhotoMetadata &source, int width, int height,
                            Outcome &outcome) const;
    void keepBlocks(int index, JpegBlockEditor &editor, WorkerBuffers &buffers, Outcome &outcome);
    void passRows(int index, JpegDecoder &decoder, JpegEncoder &encoder, int count, WorkerBuffers &buffers);
    void stopFrom(int index)
    {
        if (index < stopAt.load())
            stopAt.store(index);
    }
    void checkWanted(int index) const
    {
        if (index >= stopAt.load(std::memory_order_relaxed))
            throw Aborted{};
    }
};

// A worker's admission of the pictures its decoders are about to read: a
// huge one waits until no other worker holds one (or its file is no longer
// wanted). Asked by the codecs once a header's size is known, before the
// picture's memory is taken.
struct BurnEngine::Batch::LargeGate : CodecIO::PictureAdmission
{
    explicit LargeGate(Batch &batch) : batch(batch) {}
    Batch &batch;
    int index = -1; // the file the worker burns
    bool holding = false;

    void admit(qint64 width, qint64 height) override
    {
        if (holding || width * height <= kLargePicturePixels)
            return;
        std::unique_lock lock(batch.mutex);
        while (batch.largeHolder >= 0) {
            if (index >= batch.stopAt.load())
                throw Aborted{};
            batch.largeReleased.wait_for(lock, kWaitSlice);
        }
        batch.largeHolder = index;
        holding = true;
    }

    void release()
    {
        if (!holding)
            return;
        std::lock_guard lock(batch.mutex);
        batch.largeHolder = -1;
        holding = false;
        batch.largeReleased.notify_all();
    }
};

void BurnEngine::Batch::prepare(const QStringList &files, const QString &destination, OutputFormat format, int jobs,
                                const QStringList &names)
{
    items.resize(size_t(files.size()));
    outcomes.resize(items.size());
    stopAt.store(int(items.size()));
    window = std::max(2 * jobs, 4);
    // The last earlier file written to each path, so that a source an
    // earlier file overwrites is read only once that file is in place, as
    // one file after the other would read it.
    QHash<QString, int> lastWriter;
    for (size_t i = 0; i < items.size(); ++i) {
        Item &item = items[i];
        item.source = files[qsizetype(i)];
        item.kind = imageKindOfPath(item.source);
        item.written = writtenKind(item.source, format);
        item.destination = destinationPath(destination, item.source, format);
        if (!item.destination.isEmpty() && qsizetype(i) < names.size())
            item.destination = DestinationFile(destination, names[qsizetype(i)] + extensionOf(item.written));
        item.after = lastWriter.value(fileKey(item.source), -1);
        // Decided before anything is written: a file this batch writes
        // first is no reason to leave out a later one of the same name.
        if (skipExisting && !item.destination.isEmpty()) {
            bool exists = false;
            const unsigned attributes = Files::attributes(item.destination, &exists);
            item.skip = exists && !(attributes & Files::Directory);
        }
        if (!item.destination.isEmpty() && !item.skip)
            lastWriter.insert(fileKey(item.destination), int(i));
    }
}

void BurnEngine::Batch::work()
{
    WorkerBuffers buffers;
    LargeGate gate(*this);
    CodecIO::setPictureAdmission(&gate);
    struct Uninstall
    {
        ~Uninstall() { CodecIO::setPictureAdmission(nullptr); }
    } uninstall;
    std::unique_lock lock(mutex);
    for (;;) {
        workAvailable.wait(lock, [this] {
            return nextToStart >= stopAt.load()
                || (nextToStart < committed + window && items[size_t(nextToStart)].after < committed);
        });
        if (nextToStart >= stopAt.load())
            return;
        const int index = nextToStart++;
        lock.unlock();

        Outcome outcome;
        const QString &source = items[size_t(index)].source;
        gate.index = index;
        try {
            burn(index, buffers, gate, outcome);
        } catch (const Aborted &) {
            outcome.file.reset();
        } catch (const StampelError &e) {
            outcome.error = e.message();
        } catch (const std::bad_alloc &) {
            outcome.error = QStringLiteral("Unable to burn %1: out of memory").arg(source);
        } catch (const std::exception &e) {
            outcome.error = QStringLiteral("Unable to burn %1: %2").arg(source, QString::fromLocal8Bit(e.what()));
        }
        if (!outcome.error.isEmpty())
            outcome.file.reset(); // discards what was written
        buffers.dropLarge();
        gate.release();

        lock.lock();
        outcome.ready = true;
        outcomes[size_t(index)] = std::move(outcome);
        workAvailable.notify_all(); // the committer waits there too
    }
}

// Renames the files into place in selection order, each once the batch has
// announced it. Runs on a thread of its own, so that a slow disk (the data
// reach it before the rename) never holds up the thread that reports.
void BurnEngine::Batch::commitAll()
{
    std::unique_lock lock(mutex);
    for (int k = 0; k < int(items.size()); ++k) {
        Outcome &outcome = outcomes[size_t(k)];
        workAvailable.wait(lock, [&] { return k >= stopAt.load() || (released >= k && outcome.ready); });
        if (k >= stopAt.load())
            return;
        if (outcome.error.isEmpty() && outcome.file) {
            SafeFile *file = outcome.file.get();
            lock.unlock();
            QString error;
            try {
                file->commit();
            } catch (const StampelError &e) {
                error = e.message();
            }
            lock.lock();
            outcome.error = error;
        }
        outcome.file.reset();
        outcome.settled = true;
        if (!outcome.error.isEmpty() && !keepGoing) {
            stopFrom(k + 1);
            workAvailable.notify_all();
            outcomeReady.notify_all();
            return;
        }
        committed = k + 1;
        workAvailable.notify_all();
        outcomeReady.notify_all();
    }
}

void BurnEngine::Batch::burn(int index, WorkerBuffers &buffers, LargeGate &gate, Outcome &outcome)
{
    checkWanted(index);
    const Item &item = items[size_t(index)];
    if (item.skip)
        return;
    // The source's information is only read where the written file keeps some.
    const bool carry = !item.destination.isEmpty() && carriesMetadata(item.written, metadata);
    PhotoMetadata source;
    DecodedImage decoded;
    const ImageKind kind = decodedKind(item.source);
    if (keepJpeg && resize == 0 && kind == ImageKind::Jpeg && item.written == ImageKind::Jpeg) {
        // Whatever keeps the blocks from being kept (a kind of file the
        // editor refuses, data it cannot take) leaves the ordinary burn,
        // which reads what libjpeg can read and reports the damage it
        // cannot, as it would without the option.
        QString why;
        try {
            JpegBlockEditor editor;
            editor.setReadMetadata(carry);
            editor.openFile(item.source);
            why = editor.unsupported();
            if (why.isEmpty()) {
                keepBlocks(index, editor, buffers, outcome);
                return;
            }
            why += QStringLiteral(" is not supported there");
        } catch (const StampelError &e) {
            outcome.file.reset();
            const QString prefix = QStringLiteral("Unable to read %1: ").arg(item.source);
            why = e.message().startsWith(prefix) ? e.message().mid(prefix.size()) : e.message();
        }
        outcome.notices << blocksNotKeptNotice(why);
    }
    if (kind == ImageKind::Jpeg) {
        JpegDecoder decoder;
        decoder.setReadMetadata(carry);
        decoder.openFile(item.source);
        if (streaming && resize == 0 && item.written == ImageKind::Jpeg && decoder.orientation() == 1) {
            // Streamed, a baseline photo is never held whole, however large.
            if (!decoder.progressive())
                gate.release();
            stream(index, decoder, buffers, outcome);
            return;
        }
        decoder.readImage(buffers.picture);
        decoder.finish();
        if (const QString warnings = decoder.warnings(); !warnings.isEmpty())
            outcome.notices << decoderNotice(warnings);
        decoded.grayscale = decoder.grayscale();
        source = decoder.metadata();
    } else {
        decoded = decodeImage(item.source, buffers.picture, carry ? &source : nullptr);
    }
    if (decoded.frames > 1)
        outcome.notices << animatedNotice(decoded);
    outcome.notices << decoded.notices;
    checkWanted(index);

    TSBitmap &picture = buffers.picture;
    const QSize resized = Resize::fitLongerSide(QSize(picture.width(), picture.height()), resize);
    if (resized != QSize(picture.width(), picture.height())) {
        Resize::lanczos3(picture, resized, buffers.band);
        std::swap(picture, buffers.band);
        checkWanted(index);
    }
    const PlacedStampel placed = place(QSize(picture.width(), picture.height()), item.source);
    const QPoint position = BurnPosition(placed, QSize(picture.width(), picture.height()));
    burnStampel(placed, picture, position, decoded.grayscale, buffers.raster, item.source);
    if (item.destination.isEmpty()) {
        outcome.notices << notWrittenNotice();
        return;
    }
    checkWanted(index);
    const PhotoMetadata blocks = blocksFor(item, source, picture.width(), picture.height(), outcome);
    outcome.file = openOutput(item.destination);
    writeImage(item.written, picture, *outcome.file, item.destination, &blocks, quality);
    outcome.file->finishWriting();
}

// The blocks the written file carries, for pixels written upright; what was
// left out becomes the file's notices.
PhotoMetadata BurnEngine::Batch::blocksFor(const Item &item, const PhotoMetadata &source, int width, int height,
                                           Outcome &outcome) const
{
    PhotoMetadata blocks = metadataFor(item.written, source, metadata, 1, width, height);
    outcome.notices << blocks.dropped;
    if (item.written == ImageKind::Tiff && !blocks.exif.isEmpty())
        outcome.notices << QStringLiteral("its EXIF data is not written into TIFF files and was left out");
    if ((item.written == ImageKind::Tiff || item.written == ImageKind::Webp || item.written == ImageKind::Heic
         || item.written == ImageKind::Avif)
        && !blocks.iptc.isEmpty())
        outcome.notices << QStringLiteral("its IPTC data is not written into %1 files and was left out")
                               .arg(imageKindName(item.written));
    return blocks;
}

// A JPEG photo stored upright, written as JPEG: its rows go from the decoder
// to the encoder a chunk at a time, and only the rows under the stampel are
// held together (as a band the width of the photo), so the stampel is burnt
// into them exactly as into the whole picture.
void BurnEngine::Batch::stream(int index, JpegDecoder &decoder, WorkerBuffers &buffers, Outcome &outcome)
{
    const Item &item = items[size_t(index)];
    const int width = decoder.width();
    const int height = decoder.height();
    const PlacedStampel placed = place(QSize(width, height), item.source);
    const QSize raster = placed.rasterSize();
    const QPoint position = BurnPosition(placed, QSize(width, height));
    int top = std::clamp(position.y(), 0, height);
    int bottom = int(std::clamp<qint64>(qint64(position.y()) + raster.height(), 0, height));
    const bool covers = top < bottom && position.x() < width && qint64(position.x()) + raster.width() > 0;
    if (!covers)
        top = bottom = height;

    const PhotoMetadata blocks = blocksFor(item, decoder.metadata(), width, height, outcome);
    outcome.file = openOutput(item.destination);
    JpegEncoder encoder;
    encoder.begin(*outcome.file, item.destination, width, height, quality > 0 ? quality : defaultQuality(ImageKind::Jpeg),
                  JpegEncoder::Color, &blocks);
    passRows(index, decoder, encoder, top, buffers);
    if (top < bottom) {
        TSBitmap &band = buffers.band;
        band.reset(width, bottom - top, TSBitmap::pf24bit, false);
        unsigned char *rows[kChunkRows];
        for (int y = 0; y < band.height();) {
            const int n = std::min(kChunkRows, band.height() - y);
            for (int i = 0; i < n; ++i)
                rows[i] = band.scanLine(y + i);
            const int read = decoder.readRows(rows, n);
            if (read <= 0)
                CodecIO::failRead(item.source, QStringLiteral("the file is truncated"));
            y += read;
            checkWanted(index);
        }
        burnStampel(placed, band, QPoint(position.x(), position.y() - top), decoder.grayscale(), buffers.raster,
                    item.source);
        for (int y = 0; y < band.height();) {
            const int n = std::min(kChunkRows, band.height() - y);
            for (int i = 0; i < n; ++i)
                rows[i] = band.scanLine(y + i);
            encoder.writeRows(rows, n);
            y += n;
        }
    }
    passRows(index, decoder, encoder, height - bottom, buffers);
    decoder.finish();
    if (const QString warnings = decoder.warnings(); !warnings.isEmpty())
        outcome.notices << decoderNotice(warnings);
    encoder.finish();
    outcome.file->finishWriting();
}

// "Keep JPEG quality": only the MCUs under the stampel are decoded and
// encoded again. The photo keeps the frame it was stored in, so its blocks
// keep the source's orientation, and under every policy a photo stored on
// its side keeps at least its orientation tag: without it the photo would
// show on its side.
void BurnEngine::Batch::keepBlocks(int index, JpegBlockEditor &editor, WorkerBuffers &buffers, Outcome &outcome)
{
    const Item &item = items[size_t(index)];
    editor.readBlocks();
    checkWanted(index);
    burnJpegBlocks(place(uprightSize(editor), item.source), editor,
                   JpegBlockBuffers{&buffers.band, &buffers.turned, &buffers.raster},
                   item.source);
    checkWanted(index);
    const int orientation = editor.orientation();
    const PhotoMetadata &source = editor.metadata();
    PhotoMetadata blocks = metadataFor(ImageKind::Jpeg, source, metadata, orientation, editor.storedWidth(),
                                       editor.storedHeight());
    // The pixels keep their colour space: a gray photo stays gray, and the
    // profile of its gray pixels (which metadataFor leaves out for the
    // other paths, whose pixels are written in colour) still describes them.
    if (metadata != MetadataPolicy::Strip && editor.grayscale() && blocks.icc.isEmpty()
        && source.icc.mid(16, 4) == "GRAY" && iccProfileIsSound(source.icc))
        blocks.icc = source.icc;
    if (orientation != 1 && blocks.exif.isEmpty())
        blocks.exif = exifWithOrientationOnly(orientation);
    outcome.file = openOutput(item.destination);
    editor.write(*outcome.file, item.destination, blocks);
    outcome.file->finishWriting();
    editor.finish();
    if (const QString warnings = editor.warnings(); !warnings.isEmpty())
        outcome.notices << decoderNotice(warnings);
    // Only now: a photo whose blocks could not be written is burnt the
    // ordinary way, which names the blocks it leaves out itself.
    outcome.notices << blocks.dropped;
}

void BurnEngine::Batch::passRows(int index, JpegDecoder &decoder, JpegEncoder &encoder, int count,
                                 WorkerBuffers &buffers)
{
    if (count <= 0)
        return;
    const size_t rowBytes = size_t(decoder.storedWidth()) * 3;
    if (buffers.chunk.size() < rowBytes * kChunkRows)
        buffers.chunk.resize(rowBytes * kChunkRows);
    unsigned char *rows[kChunkRows];
    for (int i = 0; i < kChunkRows; ++i)
        rows[i] = buffers.chunk.data() + rowBytes * size_t(i);
    while (count > 0) {
        const int read = decoder.readRows(rows, std::min(kChunkRows, count));
        if (read <= 0)
            CodecIO::failRead(items[size_t(index)].source, QStringLiteral("the file is truncated"));
        encoder.writeRows(rows, read);
        count -= read;
        checkWanted(index);
    }
}

BurnEngine::BurnEngine(TBrandmerk &stampel) : m_stampel(stampel) {}

BurnEngine::~BurnEngine() = default;

void BurnEngine::setDestination(const QString &folder) { m_destination = folder; }
QString BurnEngine::destination() const { return m_destination; }
void BurnEngine::setFormat(OutputFormat format) { m_format = format; }
OutputFormat BurnEngine::format() const { return m_format; }
void BurnEngine::setJobs(int jobs) { m_jobs = std::max(jobs, 0); }
void BurnEngine::setStreaming(bool streaming) { m_streaming = streaming; }
void BurnEngine::setMetadataPolicy(MetadataPolicy policy) { m_metadata = policy; }
MetadataPolicy BurnEngine::metadataPolicy() const { return m_metadata; }
void BurnEngine::setKeepJpegQuality(bool keep) { m_keepJpegQuality = keep; }
void BurnEngine::setQuality(int quality) { m_quality = std::clamp(quality, 0, 100); }
void BurnEngine::setResize(int longerSide) { m_resize = std::max(longerSide, 0); }
void BurnEngine::setOutputNames(const QStringList &names) { m_outputNames = names; }
void BurnEngine::setKeepGoing(bool keepGoing) { m_keepGoing = keepGoing; }
void BurnEngine::setSkipExisting(bool skip) { m_skipExisting = skip; }
bool BurnEngine::skipExisting() const { return m_skipExisting; }
bool BurnEngine::keepJpegQuality() const { return m_keepJpegQuality; }

int BurnEngine::jobs() const
{
    return m_jobs > 0 ? m_jobs : defaultJobs();
}

int BurnEngine::defaultJobs()
{
    return std::max(1, QThread::idealThreadCount());
}

void BurnEngine::cancel()
{
    std::lock_guard engineLock(m_batchMutex);
    if (!m_batch)
        return;
    std::lock_guard lock(m_batch->mutex);
    m_batch->cancelRequested = true;
    // The file announced last is still finished; later ones are dropped.
    m_batch->stopFrom(m_batch->released + 1);
    m_batch->workAvailable.notify_all();
}

BurnResult BurnEngine::run(const QStringList &files, BurnObserver *observer)
{
    BurnObserver silent;
    if (!observer)
        observer = &silent;
    BurnResult result;

    // Memory freed after one photo serves the next.
    const KeepFreedMemory keep;
    Batch batch(m_stampel, m_streaming, m_metadata, m_keepJpegQuality, m_skipExisting);
    // Drawn once here; the workers only read the stampel from now on.
    result.error = stampelProblem(m_stampel);
    if (!result.error.isEmpty()) {
        result.status = BurnResult::Failed;
        return result;
    }
    const TSBitmap &raster = m_stampel.UnblendedBitmap();
    batch.raster = QSize(raster.width(), raster.height());
    const int workerCount = std::min(jobs(), int(files.size()));
    batch.quality = m_quality;
    batch.resize = m_resize;
    batch.keepGoing = m_keepGoing;
    batch.prepare(files, m_destination, m_format, workerCount, m_outputNames);

    {
        std::lock_guard lock(m_batchMutex);
        m_batch = &batch;
    }
    std::vector<std::thread> threads;
    // Stops the workers and the committer and waits for them however the
    // batch ends; files begun but not written are then discarded with their
    // outcomes.
    struct Finish
    {
        BurnEngine *engine;
        Batch &batch;
        std::vector<std::thread> &threads;
        ~Finish()
        {
            {
                std::lock_guard lock(batch.mutex);
                batch.stopFrom(batch.committed);
                batch.workAvailable.notify_all();
            }
            for (std::thread &thread : threads)
                thread.join();
            engine->m_sizesDrawn = batch.rasters.drawCount();
            std::lock_guard lock(engine->m_batchMutex);
            engine->m_batch = nullptr;
        }
    } finish{this, batch, threads};
    observer->fileCount(int(files.size()));
    for (int i = 0; i < workerCount; ++i)
        threads.emplace_back([&batch] { batch.work(); });
    threads.emplace_back([&batch] { batch.commitAll(); });

    for (int k = 0; k < int(files.size()); ++k) {
        {
            std::lock_guard lock(batch.mutex);
            if (batch.cancelRequested) {
                result.status = BurnResult::Cancelled;
                break;
            }
            batch.released = k;
            batch.workAvailable.notify_all();
        }
        const Item &item = batch.items[size_t(k)];
        observer->fileStarting(k, item.source);

        Outcome outcome;
        {
            std::unique_lock lock(batch.mutex);
            auto settled = [&] { return batch.outcomes[size_t(k)].settled || k >= batch.stopAt.load(); };
            while (!settled()) {
                if (!batch.outcomeReady.wait_for(lock, kWaitSlice, settled)) {
                    lock.unlock();
                    observer->waiting();
                    lock.lock();
                }
            }
            if (!batch.outcomes[size_t(k)].settled) {
                result.status = BurnResult::Cancelled;
                break;
            }
            outcome = std::move(batch.outcomes[size_t(k)]);
        }
        if (!outcome.error.isEmpty() && m_keepGoing) {
            result.failures << outcome.error;
            observer->fileFailed(k, item.source, outcome.error);
            ++result.done;
            continue;
        }
        if (!outcome.error.isEmpty()) {
            result.status = BurnResult::Failed;
            result.failedIndex = k;
            result.error = outcome.error;
            break;
        }
        for (const QString &text : std::as_const(outcome.notices))
            observer->notice(k, item.source, text);
        ++result.done;
        if (item.skip)
            ++result.skipped;
        else if (!item.destination.isEmpty())
            ++result.written;
        observer->fileDone(k, item.source, item.skip ? QString() : item.destination);
    }
    return result;
}
