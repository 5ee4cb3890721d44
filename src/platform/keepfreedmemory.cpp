#include "platform/keepfreedmemory.h"

#include <algorithm>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::mutex g_mutex;
int g_scopes = 0;

} // namespace

KeepFreedMemory::KeepFreedMemory()
{
    std::lock_guard lock(g_mutex);
    if (g_scopes++ > 0)
        return;
#if defined(__GLIBC__)
    // Large blocks from the heap rather than fresh mappings of their own, a
    // heap that is not trimmed, and one heap for every thread: a worker's
    // heap of its own would be released in pieces when it empties.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 0x7FFFFFFF);
    mallopt(M_ARENA_MAX, 1);
#endif
}

KeepFreedMemory::~KeepFreedMemory()
{
    std::lock_guard lock(g_mutex);
    if (--g_scopes > 0)
        return;
#if defined(__GLIBC__)
    // glibc's defaults: 65,536 mappings, trimming above 128 KiB, eight
    // heaps a processor core.
    mallopt(M_MMAP_MAX, 65536);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, int(8 * std::max(1u, std::thread::hardware_concurrency())));
    malloc_trim(0);
#endif
}
