/*
 * Before main() runs, points the process's home, XDG folders, TMPDIR and registry file into one
 * fresh scratch folder, and removes that folder when the program exits. The static Setup object
 * does this in its constructor and records the folder's canonical path. root(), contains() and
 * requireInside() check other paths against that path. useHome() moves the variables into a home
 * inside it, and UserLocations saves the variables around a test and puts them back afterwards.
 */
#include "support/isolation.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The canonical scratch folder; it is empty until Setup has run, and contains() then answers false
// for every path.
QString g_root;

void setPath(const char *name, const QString &path)
{
    qputenv(name, QFile::encodeName(path));
}

// The path with its existing part resolved, so that a link inside the scratch
// folder pointing out of it is not taken for inside.
QString resolved(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // Strips components from the end until an existing ancestor remains. For root/home/a/b where
    // only root/home exists, existing becomes root/home and rest becomes /a/b; the ancestor is
    // then canonicalized and /a/b is appended again.
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        // No existing ancestor short of the top, so the path is returned unresolved.
        if (slash <= 0)
            return existing + rest;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

// Runs before QTest's main(): set up here, nothing a test does can come first.
struct Setup
{
    Setup()
    {
        QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/stampelier-test-XXXXXX"));
        if (!scratch.isValid()) {
            std::fprintf(stderr, "test isolation: no scratch folder: %s\n", qPrintable(scratch.errorString()));
            std::exit(1);
        }
        // Kept when the QTemporaryDir goes out of scope; Setup's destructor removes it at exit
        // instead.
        scratch.setAutoRemove(false);
        // Canonical, so that it compares equal to the resolved paths contains() checks, even when
        // the temp folder is reached through a link.
        g_root = QFileInfo(scratch.path()).canonicalFilePath();
        const QString home = g_root + QStringLiteral("/home");
        QDir().mkpath(home);
        QDir().mkpath(g_root + QStringLiteral("/tmp"));
        setPath("HOME", home);
        setPath("XDG_CONFIG_HOME", home + QStringLiteral("/.qttest/config"));
        setPath("XDG_DATA_HOME", home + QStringLiteral("/.qttest/share"));
        setPath("XDG_CACHE_HOME", home + QStringLiteral("/.qttest/cache"));
        setPath("XDG_STATE_HOME", home + QStringLiteral("/.qttest/state"));
        // QTemporaryDir and QTemporaryFile of the tests land inside too, so
        // the scratch folders they make count as isolated.
        setPath("TMPDIR", g_root + QStringLiteral("/tmp"));
        qputenv("STAMPELIER_REGISTRY", QFile::encodeName(home + QStringLiteral("/registry.ini")));
        qunsetenv("XDG_DESKTOP_DIR");
        qunsetenv("XDG_PICTURES_DIR");
        // A platform the caller chose is kept; otherwise the tests run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
    }

    ~Setup()
    {
        if (!g_root.isEmpty())
            QDir(g_root).removeRecursively();
    }
};

const Setup setup;

} // namespace

namespace Isolation {

QString root()
{
    return g_root;
}

bool contains(const QString &path)
{
    // The added slash keeps a sibling folder whose name starts with the root's name from matching,
    // and keeps the root itself from counting as inside.
    return !g_root.isEmpty() && !path.isEmpty() && resolved(path).startsWith(g_root + u'/');
}

void requireInside(const QString &path, const char *what)
{
    if (!contains(path))
        qFatal("test isolation: refusing to touch %s at \"%s\", outside the test's scratch folder %s", what,
               qPrintable(path), qPrintable(g_root));
}

void useHome(const QString &home, const QString &registry)
{
    requireInside(home, "a test home");
    QStandardPaths::setTestModeEnabled(false);
    setPath("HOME", home);
    setPath("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    setPath("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    setPath("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    setPath("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    const QString file = registry.isEmpty() ? home + QStringLiteral("/registry.ini") : registry;
    requireInside(file, "the registry");
    qputenv("STAMPELIER_REGISTRY", QFile::encodeName(file));
    qunsetenv("XDG_DESKTOP_DIR");
}

UserLocations::UserLocations()
    : m_testMode(QStandardPaths::isTestModeEnabled())
{
    // Saves these five variables; the destructor writes each one back, so one that was unset comes
    // back set to an empty value.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "STAMPELIER_REGISTRY"})
        m_saved.append({name, qgetenv(name)});
    QStandardPaths::setTestModeEnabled(false);
}

UserLocations::~UserLocations()
{
    for (const auto &[name, value] : std::as_const(m_saved))
        qputenv(name, value);
    QStandardPaths::setTestModeEnabled(m_testMode);
}

} // namespace Isolation
