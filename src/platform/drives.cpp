/*
 * Builds the list of places a folder browser offers as drives: the root and the home folder first,
 * then each mounted, ready volume classified by its file-system type or where it is mounted, with
 * volumes of any other kind left out. Roots are stored without a trailing slash, so plain string
 * equality and prefix tests can compare them. driveOf maps a path to the drive with the longest
 * root holding it, and readable probes a root by opening it as a directory.
 */
#include "platform/drives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <dirent.h>

namespace {

// The type must match a listed name exactly and in the same case; a FUSE mount counts only under
// one of the listed "fuse." names.
bool isNetworkType(const QByteArray &type)
{
    static const QByteArrayList kNetwork = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ncpfs",
                                            "fuse.sshfs", "fuse.davfs", "davfs", "fuse.rclone", "fuse.gvfsd-fuse"};
    return kNetwork.contains(type);
}

bool isDiscType(const QByteArray &type)
{
    return type == "iso9660" || type == "udf";
}

// Where desktops mount removable media: /media/<user>/<label>,
// /run/media/<user>/<label>, and by hand under /mnt.
bool isRemovableMount(const QString &root)
{
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))
        || root.startsWith(QLatin1String("/mnt/"));
}

QString withoutTrailingSlash(QString path)
{
    // Stops at one character so "/" stays "/"; "/home/user//" becomes "/home/user".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

namespace Drives {

QList<Drive> list()
{
    QList<Drive> drives;
    drives.append({QStringLiteral("File system"), QStringLiteral("/"), Fixed});
    const QString home = withoutTrailingSlash(QDir::homePath());
    // A home folder at "/" would repeat the root entry.
    if (home != QLatin1String("/"))
        drives.append({QStringLiteral("Home folder"), home, Home});

    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = withoutTrailingSlash(volume.rootPath());
        const QByteArray type = volume.fileSystemType();
        Kind kind;
        // Type is tested before mount place, so an ISO image mounted under /media is listed as
        // CdRom, not Removable.
        if (isNetworkType(type))
            kind = Network;
        else if (isDiscType(type))
            kind = CdRom;
        else if (isRemovableMount(root))
            kind = Removable;
        else
            continue;
        // Drops a volume whose root is already listed, such as a second mount at the same place or
        // a volume mounted at the home folder.
        bool known = false;
        for (const Drive &drive : std::as_const(drives))
            known = known || drive.root == root;
        if (known)
            continue;
        QString name = volume.displayName();
        // Falls back to the last path part, so "/media/user/STICK" is shown as "STICK".
        if (name.isEmpty() || name == root)
            name = QFileInfo(root).fileName();
        drives.append({name, root, kind});
    }
    return drives;
}

int driveOf(const QList<Drive> &drives, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString &root = drives.at(i).root;
        // "/" holds every absolute path; any other root needs an exact match or a "/" right after
        // it, so "/media/usb2" is not on "/media/usb". For "/home/user/docs", both "/" (length 1)
        // and "/home/user" (length 10) match, and the longer one wins.
        const bool holds = root == QLatin1String("/") ? clean.startsWith(QLatin1Char('/'))
                                                      : (clean == root || clean.startsWith(root + QLatin1Char('/')));
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

bool readable(const Drive &drive)
{
    // Only the opening is tested; no entry is read.
    DIR *dir = opendir(QFile::encodeName(drive.root).constData());
    if (!dir)
        return false;
    closedir(dir);
    return true;
}

} // namespace Drives
