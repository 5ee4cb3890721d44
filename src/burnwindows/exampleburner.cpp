/*
 * Burns a preview picture on a worker thread that starts with the first request() and is joined in
 * the destructor. request() leaves the newest request pending under a fresh ticket. work() takes
 * it, releases the mutex while burn() decodes, draws and shrinks, then keeps the result only if no
 * newer ticket was issued meanwhile. In that case it queues ready(), and takeResult() hands the
 * result over once. clear() and a newer request both raise the ticket, so a running burn's result
 * is dropped. wait() blocks on the same condition variable until nothing is pending or running.
 */
#include "burnwindows/exampleburner.h"

#include "burn/burnimage.h"
#include "model/brandmerk.h"
#include "model/stampelrastercache.h"
#include "platform/error.h"

#include <QMetaObject>

#include <vector>

ExampleBurner::ExampleBurner(QObject *parent)
    : QObject(parent)
{
}

ExampleBurner::~ExampleBurner()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so the worker sees it at its next wait. A request not yet begun is
        // abandoned, but a burn already running finishes before join() returns.
        m_stop = true;
        m_pending.reset();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// For example, a 4000×3000 picture in a panel 410 wide: side 400, the width is larger, so the
// result is 400 × (400 × 0.75) = 400×300.
QSize exampleSize(QSize picture, int panelWidth)
{
    const int side = panelWidth - 10;
    const int width = picture.width();
    const int height = picture.height();
    if (width <= side && height <= side)
        return picture;
    if (width > height)
        return QSize(side, int(side * (double(height) / double(width))));
    return QSize(int(side * (double(width) / double(height))), side);
}

void ExampleBurner::request(TBrandmerk *stampel, const QString &path, int panelWidth, qreal pixelRatio)
{
    Request next;
    next.stampel = stampel;
    if (stampel) {
        // Drawn here, on the stampel's own thread: the worker only reads it.
        const TSBitmap &raster = stampel->UnblendedBitmap();
        // Passed to BurnPosition in burn() when the stampel's placement does not depend on the
        // photo.
        next.raster = QSize(raster.width(), raster.height());
    }
    next.path = path;
    next.panelWidth = panelWidth;
    next.pixelRatio = pixelRatio;
    {
        std::lock_guard lock(m_mutex);
        // A fresh ticket makes any running request stale. Resetting m_result drops a finished but
        // untaken result of an older request.
        next.ticket = ++m_latest;
        m_pending = std::move(next);
        m_result.reset();
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    // Notified after the lock is released, so the woken worker does not block on it at once.
    m_changed.notify_all();
}

void ExampleBurner::clear()
{
    std::lock_guard lock(m_mutex);
    // Raising the ticket makes the running request's result stale, so work() drops it and queues
    // no ready().
    ++m_latest;
    m_pending.reset();
    m_result.reset();
}

bool ExampleBurner::busy() const
{
    std::lock_guard lock(m_mutex);
    return m_pending || m_running;
}

void ExampleBurner::wait()
{
    std::unique_lock lock(m_mutex);
    // work() notifies after every burn, so this wakes once the last request finishes; when idle it
    // returns at once.
    m_changed.wait(lock, [this] { return !m_pending && !m_running; });
}

std::optional<ExampleBurner::Result> ExampleBurner::takeResult()
{
    std::lock_guard lock(m_mutex);
    std::optional<Result> result = std::move(m_result);
    m_result.reset();
    return result;
}

void ExampleBurner::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // m_stop is tested first, so a pending request is abandoned when the object is destroyed.
        m_changed.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop)
            return;
        const Request request = std::move(*m_pending);
        m_pending.reset();
        m_running = true;
        // Unlocked during the burn so request(), clear(), busy() and takeResult() never wait on a
        // long decode.
        lock.unlock();

        Result result = burn(request);

        lock.lock();
        m_running = false;
        const bool current = request.ticket == m_latest;
        if (current)
            m_result = std::move(result);
        // Notified even for a dropped result, so wait() wakes whenever nothing remains.
        m_changed.notify_all();
        if (current)
            QMetaObject::invokeMethod(this, &ExampleBurner::ready, Qt::QueuedConnection);
    }
}

ExampleBurner::Result ExampleBurner::burn(const Request &request)
{
    Result result;
    result.path = request.path;
    try {
        const DecodedImage decoded = decodeImage(request.path, result.picture);
        // A photo-dependent stampel is placed for this picture's size with a fresh raster cache,
        // the same way a batch places it per file.
        if (request.stampel && dependsOnPhoto(request.stampel->Settings())) {
            // Drawn at the size it has on this picture, as a batch draws it.
            const QSize size(result.picture.width(), result.picture.height());
            StampelRasterCache rasters;
            const PlacedStampel placed = placeStampel(*request.stampel, size, rasters);
            TSBitmap raster;
            burnStampel(placed, result.picture, BurnPosition(placed, size), decoded.grayscale, raster, request.path);
        } else if (request.stampel) {
            const QPoint position = BurnPosition(
                *request.stampel, QSize(result.picture.width(), result.picture.height()), request.raster);
            TSBitmap raster;
            burnStampel(*request.stampel, result.picture, position, decoded.grayscale, raster, request.path);
        }
        const QSize shown = exampleSize(QSize(result.picture.width(), result.picture.height()), request.panelWidth);
        // The thumbnail is in device pixels: the shown size times the pixel ratio.
        result.thumbnail = shrink(result.picture, shown * request.pixelRatio);
    } catch (const StampelError &e) {
        // On failure the whole result is replaced, so picture and thumbnail come back empty with
        // only path and error set.
        result = Result{request.path, {}, {}, e.message()};
    } catch (const std::bad_alloc &) {
        result = Result{request.path, {}, {}, QStringLiteral("%1: out of memory").arg(request.path)};
    } catch (const std::exception &e) {
        result = Result{request.path, {}, {}, QStringLiteral("%1: %2").arg(request.path, QString::fromLocal8Bit(e.what()))};
    }
    return result;
}

QImage ExampleBurner::shrink(const TSBitmap &picture, QSize size)
{
    const int width = picture.width();
    const int height = picture.height();
    if (picture.isEmpty() || size.isEmpty())
        return QImage();
    if (size.width() >= width && size.height() >= height)
        return picture.toImage();
    // Clamped so that a target smaller in one direction only never stretches the other direction.
    const int tw = std::min(size.width(), width);
    const int th = std::min(size.height(), height);

    // Each target pixel is the average of the source pixels it covers: one
    // pass over the picture, reading each row as it lies in memory.
    std::vector<int> columnStart(static_cast<size_t>(tw) + 1);
    for (int tx = 0; tx <= tw; ++tx)
        columnStart[size_t(tx)] = int(qint64(tx) * width / tw);
    QList<QRgb> palette = picture.palette();
    // Padded to 256 entries so that any byte value read from an indexed row has a colour.
    palette.resize(256, qRgb(0, 0, 0));
    const bool indexed = picture.isPalette();

    QImage out(tw, th, QImage::Format_RGB32);
    std::vector<quint64> sums(static_cast<size_t>(tw) * 3);
    int y = 0;
    for (int ty = 0; ty < th; ++ty) {
        // Rows use the same split as columns: target row ty ends before source row yEnd, and y
        // carries on from the previous target row.
        const int yEnd = int(qint64(ty + 1) * height / th);
        const int rows = yEnd - y;
        std::fill(sums.begin(), sums.end(), 0);
        for (; y < yEnd; ++y) {
            const unsigned char *row = picture.scanLine(y);
            for (int tx = 0; tx < tw; ++tx) {
                quint32 blue = 0, green = 0, red = 0;
                if (indexed) {
                    for (int x = columnStart[size_t(tx)]; x < columnStart[size_t(tx) + 1]; ++x) {
                        const QRgb rgb = palette[row[x]];
                        blue += qBlue(rgb);
                        green += qGreen(rgb);
                        red += qRed(rgb);
                    }
                } else {
                    // Unindexed rows are read as three bytes per pixel: blue, green, red.
                    const unsigned char *p = row + 3 * columnStart[size_t(tx)];
                    const unsigned char *end = row + 3 * columnStart[size_t(tx) + 1];
                    for (; p < end; p += 3) {
                        blue += p[0];
                        green += p[1];
                        red += p[2];
                    }
                }
                sums[3 * size_t(tx)] += blue;
                sums[3 * size_t(tx) + 1] += green;
                sums[3 * size_t(tx) + 2] += red;
            }
        }
        QRgb *target = reinterpret_cast<QRgb *>(out.scanLine(ty));
        for (int tx = 0; tx < tw; ++tx) {
            const quint64 n = quint64(std::max(1, rows)) * quint64(columnStart[size_t(tx) + 1] - columnStart[size_t(tx)]);
            // Adding half of n rounds to the nearest value, so a sum of 5 over 2 pixels gives 3.
            const quint64 half = n / 2;
            // qRgb takes red first, but the sums store blue at offset 0, so the indices run 2, 1,
            // 0.
            target[tx] = qRgb(int((sums[3 * size_t(tx) + 2] + half) / n), int((sums[3 * size_t(tx) + 1] + half) / n),
                              int((sums[3 * size_t(tx)] + half) / n));
        }
    }
    return out;
}
