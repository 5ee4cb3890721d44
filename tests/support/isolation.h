#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Every test program runs in a world of its own. Before main() starts, HOME,
// the XDG folders, TMPDIR and the emulated registry are pointed into a fresh
// scratch folder, removed again at exit, and QStandardPaths is put in test
// mode. A test run straight from a shell or under a debugger, outside CTest,
// therefore never reaches the developer's desktop, menus, settings or
// registry. The folder layout (HOME/.qttest/config, share, cache) is the one
// test mode uses, so the programs a test starts, which run without test mode,
// find the same folders as the test itself.
namespace Isolation {

// The scratch folder every location of this run lies in.
QString root();

// Whether `path` lies inside root(), links resolved (the path need not exist).
bool contains(const QString &path);

// For helpers that delete or overwrite what a location names: ends the test
// program at once, naming `what`, unless `path` lies inside root().
void requireInside(const QString &path, const char *what);

// Points HOME, the XDG folders and the emulated registry into `home` (inside
// root()), laid out as a user's home is (.config, .local/share, .cache), for
// tests that check that layout in this process and in the programs they
// start. Test mode is turned off, as it would keep this process from
// following the variables. The registry file is `registry`, or
// home/registry.ini when none is given.
void useHome(const QString &home, const QString &registry = QString());

// For tests of how the program follows the XDG variables and user-dirs.dirs:
// within its scope QStandardPaths follows them as it does for a user (test
// mode off). At its end, test mode and the variables as they were are back,
// whether the test passed or not.
class UserLocations
{
public:
    UserLocations();
    ~UserLocations();
    UserLocations(const UserLocations &) = delete;
    UserLocations &operator=(const UserLocations &) = delete;

private:
    bool m_testMode;
    QList<std::pair<const char *, QByteArray>> m_saved;
};

} // namespace Isolation
