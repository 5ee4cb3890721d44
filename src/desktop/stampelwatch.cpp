#include "desktop/stampelwatch.h"

#include "model/brandmerk.h"
#include "model/markfile.h"
#include "platform/error.h"

#include <QTimer>

StampelWatch::StampelWatch(TBrandmerk *stampel, QObject *parent)
    : QObject(parent)
    , m_stampel(stampel)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer); // never early
    m_timer->setInterval(kDefaultDelay);
    connect(m_timer, &QTimer::timeout, this, &StampelWatch::changed);
    m_stampel->OnModified = [this](TBrandmerk *, int kind) { stampelModified(kind); };
}

StampelWatch::~StampelWatch()
{
    m_stampel->OnModified = nullptr;
}

int StampelWatch::delay() const
{
    return m_timer->interval();
}

void StampelWatch::setDelay(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

bool StampelWatch::isPending() const
{
    return m_timer->isActive();
}

void StampelWatch::cancelPending()
{
    m_timer->stop();
}

// The file is asked each time rather than remembered, since another copy of
// the program may have changed it; reading the one key costs a read from
// the page cache, a write replaces and syncs the whole file.
void StampelWatch::stampelModified(int kind)
{
    m_lockError.clear();
    const bool locked = kind != 0;
    const QString file = m_stampel->FileName();
    try {
        if (MarkFile::isLocked(file) != locked)
            MarkFile::writeLock(file, locked);
    } catch (const StampelError &error) {
        m_lockError = error.message();
    }
    m_timer->start(); // restarts a running timer
    if (!m_stepPending) {
        m_stepPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_stepPending = false;
                Q_EMIT stepEnded();
            },
            Qt::QueuedConnection);
    }
}
