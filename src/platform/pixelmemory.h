#pragma once

#include <cstddef>

// Memory for picture rows. Large blocks are mapped fresh and advised for huge
// pages: first touching a multi-megabyte picture with 4 KiB pages costs more
// than decoding into it. Blocks are zero-filled.
class PixelMemory
{
public:
    PixelMemory() = default;
    ~PixelMemory();
    PixelMemory(const PixelMemory &) = delete;
    PixelMemory &operator=(const PixelMemory &) = delete;
    PixelMemory(PixelMemory &&other) noexcept;
    PixelMemory &operator=(PixelMemory &&other) noexcept;

    // Makes room for at least `bytes`; keeps the block (and its content) when
    // it is already large enough. Throws std::bad_alloc when memory runs out.
    void reserve(std::size_t bytes);
    void release();

    unsigned char *data() const { return m_data; }
    std::size_t capacity() const { return m_capacity; }

private:
    unsigned char *m_data = nullptr;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
};
