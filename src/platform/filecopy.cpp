#include "platform/filecopy.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/safefile.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace FileCopy {

bool copyReplacing(const QString &source, const QString &destination, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Only regular files: a folder is not copied, and reading a pipe or a
    // device would hang or never end.
    QFile in;
    QString error;
    if (!Files::openRegularFile(in, source, &error))
        return fail(error);
    try {
        SafeFile out(destination);
        // An earlier installation's file is replaced whatever its
        // attributes, as the installation script asks.
        out.setReplacesReadOnly(true);
        // Programs stay executable; a copy from read-only media is made
        // writable by its owner, so that a later installation can replace it.
        struct stat st;
        if (fstat(in.handle(), &st) != 0)
            return fail(qt_error_string(errno));
        out.setPermissions((unsigned(st.st_mode) & 0777u) | 0600u);
        out.begin();
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 got = in.read(buffer.data(), buffer.size());
            if (got < 0)
                return fail(in.errorString());
            if (got == 0)
                break;
            if (out.write(buffer.constData(), got) != got)
                return fail(out.errorString());
        }
        out.commit();
    } catch (const StampelError &error) {
        return fail(error.message());
    }
    return true;
}

} // namespace FileCopy
