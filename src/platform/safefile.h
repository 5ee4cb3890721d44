#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Writing a file so that its name only ever shows the old content or the
// complete new one, which is how every file the programs write reaches the
// disk (burnt pictures, mark files and their pictures, settings, the
// registry, launchers, installed files):
//
//  - the bytes go to a temporary file created in the destination's folder:
//    without a name where the file system allows it (O_TMPFILE), so that a
//    process killed while writing leaves nothing visible, else under a fresh
//    hidden name (exclusively: a file or link someone placed there is never
//    opened); they are flushed to the disk, and the temporary file is then
//    linked under a fresh name and renamed over the name, and the folder is
//    synced so that the new name survives a power cut;
//  - a symbolic link at the name is replaced by the new file, never written
//    through: what it pointed to stays as it was;
//  - an existing file whose owner has no write permission (the read-only
//    attribute) is refused, whoever runs the program, root included;
//  - a file that is replaced keeps its permission bits;
//  - every failure throws StampelError "Unable to write to <path>: <reason>",
//    the reason being the system's own where there is one ("No space left on
//    device"); the temporary file is then removed, and a file already at the
//    name stays untouched.
//
// The streaming form, for writers that produce their bytes over time (a
// picture encoded a few rows at a time):
//
//     SafeFile file(path);
//     file.begin();                 // creates the temporary file; throws
//     encoder.begin(file, ...);     // writes through QIODevice
//     ...
//     file.commit();                // flush, sync, rename; throws
//
// A SafeFile that is destroyed or discarded before commit() leaves nothing
// behind. Writes that fail return -1 with errorString() set to the reason,
// as for any QIODevice; the failure is also remembered, so commit() throws
// even when a writer ignored it. A SafeFile may be begun on one thread and
// committed on another (one at a time): it takes part in no thread's event
// handling.
class SafeFile : public QIODevice
{
public:
    explicit SafeFile(const QString &path);
    ~SafeFile() override;
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    const QString &path() const { return m_path; }

    // Permission bits for the new file, instead of those of the file it
    // replaces (or the defaults the process's umask allows for a new name).
    // Call before begin().
    void setPermissions(unsigned mode);
    // Lets a read-only file at the name be replaced too: for the installer,
    // which replaces the files of an earlier installation whatever their
    // attributes. Call before begin().
    void setReplacesReadOnly(bool replaces) { m_replacesReadOnly = replaces; }

    void begin();
    // The writer is done: what is gathered goes to the system and the
    // gathering buffer is given back, so that a file waiting for its commit
    // holds no more memory than it must. A failure is reported by commit().
    void finishWriting();
    void commit();
    // Drops what was written; the name is left as it was.
    void discard();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    [[noreturn]] void fail(const QString &reason);
    bool writeOut(const char *data, qint64 size);
    bool flushBuffer();
    QString destinationProblem() const;
    QByteArray temporaryName() const;
    int createTemporary(QByteArray &name) const;
    bool linkUnnamed(QByteArray &name) const;

    QString m_path;
    QByteArray m_nativePath;
    QByteArray m_temporary; // native path of the temporary file while it has a name
    int m_fd = -1;
    unsigned m_mode = 0;
    bool m_hasMode = false;
    bool m_replacesReadOnly = false;
    QString m_failure;      // the first write failure's reason
    QByteArray m_buffer;    // small writes are gathered here
};

namespace SafeWrite {

// Replaces (or creates) the file `path` with `data` as SafeFile does.
// Throws StampelError.
void writeFile(const QString &path, const QByteArray &data);
// The same with the new file's permission bits given.
void writeFile(const QString &path, const QByteArray &data, unsigned mode);

} // namespace SafeWrite
