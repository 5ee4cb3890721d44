/*
 * Holds one zero-filled block of memory that can only grow and is never copied, only moved. On
 * Linux, a request of 4 MiB or more is served by an anonymous mapping, rounded up to whole 2 MiB
 * units and advised for huge pages; smaller requests use calloc. m_mapped records which of the two
 * produced the block, so release() frees it the same way. Growing makes a new block, copies the
 * old content over and then frees the old one. Moving hands the block over and leaves the source
 * empty.
 */
#include "platform/pixelmemory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
// Below this a plain allocation is cheaper than a mapping.
constexpr std::size_t kMapThreshold = 4u << 20;
constexpr std::size_t kHugePage = 2u << 20;
}

PixelMemory::~PixelMemory()
{
    release();
}

PixelMemory::PixelMemory(PixelMemory &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

PixelMemory &PixelMemory::operator=(PixelMemory &&other) noexcept
{
    // Without this check, release() would free the very block that is about to be taken back.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void PixelMemory::release()
{
    if (!m_data)
        return;
#if defined(__linux__)
    if (m_mapped)
        munmap(m_data, m_capacity);
    else
#endif
        std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_mapped = false;
}

void PixelMemory::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity && m_data)
        return;
    unsigned char *fresh = nullptr;
    // A zero-byte request becomes one byte, so that a null result from calloc always means
    // failure.
    std::size_t capacity = bytes ? bytes : 1;
    bool mapped = false;
#if defined(__linux__)
    if (capacity >= kMapThreshold) {
        // Rounds up to whole huge pages: 5 MiB gives (5 + 2 − 1) / 2 × 2 = 6 MiB.
        capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
        void *p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        // The return value is not checked: the advice is only a hint.
        madvise(p, capacity, MADV_HUGEPAGE);
        fresh = static_cast<unsigned char *>(p);
        mapped = true;
    }
#endif
    if (!fresh) {
        fresh = static_cast<unsigned char *>(std::calloc(capacity, 1));
        if (!fresh)
            throw std::bad_alloc();
    }
    // The new capacity is never below the old, because this point is reached only when bytes
    // exceeds m_capacity or no block is held.
    if (m_data)
        std::memcpy(fresh, m_data, m_capacity);
    // This must run before m_mapped is overwritten, so the old block is freed the way it was made.
    release();
    m_data = fresh;
    m_capacity = capacity;
    m_mapped = mapped;
}
