#pragma once

#include "model/tsbitmap.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TBrandmerk;

// The size of the example in a panel `panelWidth` wide. With S = panelWidth
// − 10: a picture wider or higher than S is shrunk to fit a square of side
// S, keeping its proportions (the wider side becomes S, the other side S
// times the ratio, truncated); a smaller picture keeps its size.
QSize exampleSize(QSize picture, int panelWidth);

// The burn window's example: a picture burnt with the stampel exactly as a
// batch burns it (decodeImage, BurnPosition, burnStampel), on a thread of its
// own so that the window answers while a large photo decodes. Only the
// latest request counts: one not yet begun is replaced by a newer one, and
// the result of a request overtaken by another is dropped.
//
// The stampel is only read while a request runs; whoever changes it (loads
// another mark file, destroys it) calls wait() first.
class ExampleBurner : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QString path;
        TSBitmap picture;  // the burnt picture at its own size
        QImage thumbnail;  // shrunk to the example's size (device pixels)
        QString error;     // set when the file could not be read; the rest is empty then
    };

    explicit ExampleBurner(QObject *parent = nullptr);
    ~ExampleBurner() override;

    // Burns `path` with `stampel` (null: the picture as decoded) and shrinks
    // it to the example's size in a panel `panelWidth` wide, times
    // `pixelRatio` device pixels. Emits ready() on this object's thread when
    // done.
    void request(TBrandmerk *stampel, const QString &path, int panelWidth, qreal pixelRatio = 1.0);
    // Drops the request not yet begun and the result of the one running.
    void clear();
    // Whether a request is waiting or running.
    bool busy() const;
    // Blocks until no request is waiting or running.
    void wait();
    // The latest result, once; empty when there is none (yet).
    std::optional<Result> takeResult();

    // A picture shrunk to `size`: each target pixel the average of the
    // pixels it covers. A picture no larger than `size` comes back as it is.
    static QImage shrink(const TSBitmap &picture, QSize size);

Q_SIGNALS:
    void ready();

private:
    struct Request
    {
        TBrandmerk *stampel = nullptr;
        QSize raster;       // the stampel's size as drawn
        QString path;
        int panelWidth = 0;
        qreal pixelRatio = 1.0;
        quint64 ticket = 0;
    };

    void work();
    static Result burn(const Request &request);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Request> m_pending;
    std::optional<Result> m_result;
    quint64 m_latest = 0;   // the ticket of the newest request
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};
