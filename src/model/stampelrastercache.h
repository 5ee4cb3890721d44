#pragma once

#include "model/stampelsettings.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>

class StampelRenderer;

// The rasters of one stampel at the sizes a burn draws it at, shared by the
// workers: each distinct size is drawn once (by the first worker that asks
// for it; the others wait for that drawing, not draw it again), and the
// memory they hold stays under a budget by dropping the least recently used
// size (a worker still blending it keeps it until done). The stampel must
// not change while the cache is used, so a size is all that tells two
// rasters apart; `extra` lets a caller draw the same size more than once
// from different settings (a text that differs per photo).
//
// Thread-safe.
class StampelRasterCache
{
public:
    static constexpr qint64 kDefaultBudget = qint64(256) << 20; // bytes

    explicit StampelRasterCache(qint64 budgetBytes = kDefaultBudget);
    ~StampelRasterCache();
    StampelRasterCache(const StampelRasterCache &) = delete;
    StampelRasterCache &operator=(const StampelRasterCache &) = delete;

    // The renderer drawn from `placed` (settings at the size they have on
    // one photo, see StampelSize::placedOn), drawn now unless kept.
    std::shared_ptr<const StampelRenderer> renderer(const StampelSettings &placed, const QString &extra = QString());

    // How many rasters were drawn; sizes kept count once.
    quint64 drawCount() const { return m_drawCount.load(); }
    // The bytes the kept rasters hold.
    qint64 heldBytes() const;
    int keptSizes() const;

private:
    struct Key
    {
        int width = 0;
        int height = 0;
        QString extra;
        bool operator<(const Key &other) const;
    };
    struct Entry;

    void evict();

    const qint64 m_budget;
    mutable std::mutex m_mutex;
    std::map<Key, std::shared_ptr<Entry>> m_entries;
    std::list<Key> m_recent; // most recently used first
    qint64 m_held = 0;
    std::atomic<quint64> m_drawCount{0};
};
