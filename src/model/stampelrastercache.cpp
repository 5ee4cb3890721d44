#include "model/stampelrastercache.h"

#include "model/stampelrenderer.h"

#include <tuple>

struct StampelRasterCache::Entry
{
    std::once_flag drawn;
    std::shared_ptr<StampelRenderer> renderer;
    std::list<Key>::iterator place;
    qint64 bytes = 0;
    bool counted = false; // its bytes are in m_held
};

bool StampelRasterCache::Key::operator<(const Key &other) const
{
    return std::tie(width, height, extra) < std::tie(other.width, other.height, other.extra);
}

StampelRasterCache::StampelRasterCache(qint64 budgetBytes)
    : m_budget(budgetBytes)
{
}

StampelRasterCache::~StampelRasterCache() = default;

namespace {

qint64 bytesOf(const TSBitmap &bitmap)
{
    return qint64(bitmap.width()) * bitmap.height() * 3;
}

} // namespace

std::shared_ptr<const StampelRenderer> StampelRasterCache::renderer(const StampelSettings &placed,
                                                                    const QString &extra)
{
    const Key key{placed.width, placed.height, extra};
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(key);
        if (found == m_entries.end()) {
            entry = std::make_shared<Entry>();
            m_recent.push_front(key);
            entry->place = m_recent.begin();
            m_entries.emplace(key, entry);
        } else {
            entry = found->second;
            m_recent.splice(m_recent.begin(), m_recent, entry->place);
        }
    }
    // Outside the lock: other sizes are drawn and served meanwhile; a second
    // worker asking for this size waits here for the first one's drawing.
    std::call_once(entry->drawn, [&] {
        auto renderer = std::make_shared<StampelRenderer>();
        renderer->update(placed);
        ++m_drawCount;
        entry->bytes = bytesOf(renderer->raster()) * 2 + bytesOf(renderer->foreground());
        entry->renderer = std::move(renderer);
    });
    {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(key);
        if (found != m_entries.end() && found->second == entry && !entry->counted) {
            entry->counted = true;
            m_held += entry->bytes;
            evict();
        }
    }
    return entry->renderer;
}

// Drops the least recently used sizes while over the budget, never the one
// used last (a single raster above the budget is still drawn once).
void StampelRasterCache::evict()
{
    while (m_held > m_budget && m_recent.size() > 1) {
        const Key oldest = m_recent.back();
        auto found = m_entries.find(oldest);
        if (found->second->counted)
            m_held -= found->second->bytes;
        m_recent.pop_back();
        m_entries.erase(found);
    }
}

qint64 StampelRasterCache::heldBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

int StampelRasterCache::keptSizes() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}
