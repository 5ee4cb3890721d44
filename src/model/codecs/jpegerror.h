#pragma once

// libjpeg's error handling, shared by the JPEG reader and writer. Internal to
// the codecs.
//
// libjpeg reports a fatal error by calling error_exit, which must not return.
// Throwing a C++ exception through libjpeg's C frames is not safe, so the
// handler longjmps back to a setjmp taken in jpegGuard, right around the one
// libjpeg call, and the C++ caller turns the failure into a StampelError. The
// frames between (libjpeg's and our source/destination callbacks) hold no
// objects with destructors.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <QString>

class QIODevice;

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // The reason for the last failure, for the user.
    char message[JMSG_LENGTH_MAX + 64];
    // True once every row has been delivered: the trailer may then be missing
    // or damaged without harm to the picture.
    bool readingTrailer = false;
    // The warnings libjpeg gave on data it still read (a damaged file it
    // repaired as it could): each kind once, the first few kept, for the
    // user. Fixed storage: they are noted inside libjpeg's calls.
    static constexpr int kWarningsKept = 4;
    char warnings[kWarningsKept][JMSG_LENGTH_MAX];
    int warningCodes[kWarningsKept];
    int warningCount = 0; // kinds noted, also those past kWarningsKept
};

// The warnings `manager` noted, for the user, with how many more kinds there
// were; empty when libjpeg read the data without complaint.
QString jpegWarnings(const JpegErrorManager &manager);

// A progressive file may have any number of scans, and each makes the decoder
// pass over the whole coefficient buffer again: a few kilobytes of crafted
// scans would keep it busy for minutes. Real files have about ten; a reader
// refuses a file with more than this many.
constexpr int kJpegMaxScans = 1000;

// Installs `manager` as cinfo->err. Corrupt-data warnings (a truncated file,
// damaged entropy data) count as fatal: libjpeg would otherwise pad the
// picture with grey and report success. Every other warning (extra bytes
// before a marker, an unknown JFIF revision, a trailer that is damaged after
// the last row) is noted in the manager for the user (jpegWarnings), but a
// damaged colour profile, which the metadata reading reports itself.
void installJpegErrorManager(jpeg_common_struct *cinfo, JpegErrorManager &manager);

// Fails the current libjpeg call with `reason` (from a source or destination
// callback). Does not return.
[[noreturn]] void jpegFail(jpeg_common_struct *cinfo, const char *reason);
// The same with the reason `device` gives for its last failure.
[[noreturn]] void jpegFail(jpeg_common_struct *cinfo, const QIODevice &device);

// Runs `step` (libjpeg calls and plain data only) and returns false when
// libjpeg failed; manager.message then says why.
template <class Step>
bool jpegGuard(JpegErrorManager &manager, const Step &step)
{
    if (setjmp(manager.jump))
        return false;
    step();
    return true;
}
