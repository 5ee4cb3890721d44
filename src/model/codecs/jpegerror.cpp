/*
 * Provides libjpeg's error callbacks. Fatal errors, and the corrupt-data warnings listed in
 * emitMessage, write a message into the JpegErrorManager and longjmp to the setjmp of the
 * enclosing jpegGuard; other warnings are only noted, each kind once. installJpegErrorManager puts
 * the callbacks in place and clears the message and the warning count, jpegWarnings joins the
 * noted texts for the user, and the two jpegFail overloads let source and destination callbacks
 * fail the current call the same way.
 */
#include "model/codecs/jpegerror.h"

#include <QIODevice>

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

JpegErrorManager *managerOf(j_common_ptr cinfo)
{
    // Holds because pub is the manager's first member and cinfo->err was set to &manager.pub.
    return reinterpret_cast<JpegErrorManager *>(cinfo->err);
}

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    JpegErrorManager *manager = managerOf(cinfo);
    (*cinfo->err->format_message)(cinfo, manager->message);
    // Never returns, as libjpeg requires of error_exit; the jump lands in jpegGuard, which then
    // returns false.
    std::longjmp(manager->jump, 1);
}

void noteWarning(j_common_ptr cinfo, JpegErrorManager *manager)
{
    const int code = cinfo->err->msg_code;
    // A damaged colour profile is the metadata's to report, with what it
    // left out; the picture data are sound.
    if (code == JWRN_BOGUS_ICC)
        return;
    // A kind already stored is not noted again.
    const int kept = std::min(manager->warningCount, JpegErrorManager::kWarningsKept);
    for (int i = 0; i < kept; ++i)
        if (manager->warningCodes[i] == code)
            return;
    // Once the store is full a kind is only counted, for jpegWarnings' "and N more".
    if (manager->warningCount < JpegErrorManager::kWarningsKept) {
        manager->warningCodes[manager->warningCount] = code;
        (*cinfo->err->format_message)(cinfo, manager->warnings[manager->warningCount]);
    }
    ++manager->warningCount;
}

void emitMessage(j_common_ptr cinfo, int level)
{
    // libjpeg passes -1 for a warning and 0 or more for trace messages.
    if (level >= 0)
        return; // trace messages
    JpegErrorManager *manager = managerOf(cinfo);
    // libjpeg's own warning count is kept as its default handler would keep it.
    cinfo->err->num_warnings++;
    // After the last row even corrupt-data warnings are only noted.
    if (manager->readingTrailer) {
        noteWarning(cinfo, manager);
        return;
    }
    const char *prefix = nullptr;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
        prefix = "the file is truncated";
        break;
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
        prefix = "the picture data is damaged";
        break;
    default:
        noteWarning(cinfo, manager);
        return;
    }
    char detail[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, detail);
    // The message is "the picture data is damaged (detail)"; its 64 bytes beyond JMSG_LENGTH_MAX
    // leave room for the prefix.
    std::snprintf(manager->message, sizeof manager->message, "%s (%s)", prefix, detail);
    std::longjmp(manager->jump, 1);
}

void outputMessage(j_common_ptr)
{
    // Nothing is printed: every message that matters becomes an error.
}

} // namespace

void installJpegErrorManager(jpeg_common_struct *cinfo, JpegErrorManager &manager)
{
    cinfo->err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = errorExit;
    manager.pub.emit_message = emitMessage;
    manager.pub.output_message = outputMessage;
    // Cleared so that a failure's message and the warning list start empty.
    manager.message[0] = 0;
    manager.warningCount = 0;
}

QString jpegWarnings(const JpegErrorManager &manager)
{
    QStringList texts;
    const int kept = std::min(manager.warningCount, JpegErrorManager::kWarningsKept);
    for (int i = 0; i < kept; ++i)
        texts << QString::fromLocal8Bit(manager.warnings[i]);
    QString text = texts.join(QStringLiteral("; "));
    // With six kinds noted, four texts are shown, then "; and 2 more".
    if (manager.warningCount > kept)
        text += QStringLiteral("; and %1 more").arg(manager.warningCount - kept);
    return text;
}

void jpegFail(jpeg_common_struct *cinfo, const char *reason)
{
    JpegErrorManager *manager = managerOf(cinfo);
    std::snprintf(manager->message, sizeof manager->message, "%s", reason);
    std::longjmp(manager->jump, 1);
}

void jpegFail(jpeg_common_struct *cinfo, const QIODevice &device)
{
    JpegErrorManager *manager = managerOf(cinfo);
    // The copy ends before the jump, which would skip its destructor.
    {
        const QByteArray reason = device.errorString().toLocal8Bit();
        std::snprintf(manager->message, sizeof manager->message, "%s", reason.constData());
    }
    std::longjmp(manager->jump, 1);
}
