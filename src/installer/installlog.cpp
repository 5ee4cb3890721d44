#include "installer/installlog.h"

#include <QtGlobal>

#include <cerrno>

QString systemReason()
{
    const int code = errno;
    return code != 0 ? qt_error_string(code) : QStringLiteral("the system gave no reason");
}
