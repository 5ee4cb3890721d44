#pragma once

// Folders of mark files for the stampel browser's tests, made in the test
// itself, and a way to answer the boxes a browser opens while it runs.

#include "model/brandmerk.h"
#include "model/tsbitmap.h"
#include "platform/inifile.h"
#include "support/files.h" // writeFile

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace explorerfixture {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A text stampel saved as the program saves it: mark file and companion
// picture.
inline void writeTextStampel(const QString &path, const QString &text = QStringLiteral("Photo: A. Tester"),
                             int width = 300, int height = 80)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    TBrandmerk stampel;
    stampel.SetTekst(text);
    stampel.SetWidth(width);
    stampel.SetHeight(height);
    stampel.SaveToFile(path);
}

// A logo stampel: a red block on a green background, `width` × `height`.
inline void writeLogoStampel(const QString &path, int width = 60, int height = 40)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    TBrandmerk stampel;
    TSBitmap logo(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            logo.setPixel(x, y, x > width / 4 && x < 3 * width / 4 ? 0x000000DC : 0x0000FF00);
    stampel.MarkType = 1;
    stampel.SetLogo(logo);
    stampel.SetWidth(width);
    stampel.SetHeight(height);
    stampel.SaveToFile(path);
}

inline QString lockOf(const QString &markFile)
{
    return IniFile(markFile).readString(QStringLiteral("status"), QStringLiteral("modified"));
}

inline void setLock(const QString &markFile, bool locked)
{
    IniFile::writeValue(markFile, QStringLiteral("status"), QStringLiteral("modified"),
                        locked ? QStringLiteral("1") : QStringLiteral("0"));
}

// Sets the last-write time of a file or folder.
inline void setModified(const QString &path, const QDateTime &when)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(when.toSecsSinceEpoch());
    times[0].tv_nsec = times[1].tv_nsec = 0;
    QVERIFY2(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0,
             qPrintable(path));
}

// Runs `act` on the next modal window of type T once it is the active modal
// window (it may come up inside another one's event loop), polling every
// 10 ms. A window that never comes within 5 s is recorded in `*missed` and
// whatever modal window is up is closed, so that the test fails instead of
// hanging.
template <class T>
void whenModalIs(std::function<void(T *)> act, bool *missed = nullptr, int triesLeft = 500)
{
    QTimer::singleShot(10, [act = std::move(act), missed, triesLeft]() mutable {
        if (auto *modal = qobject_cast<T *>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
            act(modal);
            return;
        }
        if (triesLeft > 0) {
            whenModalIs<T>(std::move(act), missed, triesLeft - 1);
            return;
        }
        if (missed)
            *missed = true;
        if (QWidget *stray = QApplication::activeModalWidget())
            stray->close();
    });
}

} // namespace explorerfixture
