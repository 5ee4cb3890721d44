#pragma once

// While a batch of pictures is burnt, the memory the codecs free after one
// picture is kept for the next instead of going back to the system. libjpeg
// allocates its buffers anew for every picture (some 70 MB for an
// 18-megapixel progressive photo, some 250 KB for a baseline one of 5) and
// frees them at its end; given back to the system, they must be touched
// fresh for the next picture, some 17,000 page faults of about 10 µs for the
// large photo: a fifth of its time. While a KeepFreedMemory exists, freed
// memory stays with the process and large blocks come from the heap that
// keeps it; when the last one ends, what is free is handed back.
//
// Process-wide; scopes may nest and overlap on several threads.
class KeepFreedMemory
{
public:
    KeepFreedMemory();
    ~KeepFreedMemory();
    KeepFreedMemory(const KeepFreedMemory &) = delete;
    KeepFreedMemory &operator=(const KeepFreedMemory &) = delete;
};
