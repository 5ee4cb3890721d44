#pragma once

// The input of the harnesses that take a stampel: the bytes of a mark file
// and, after a line "[companion]" followed by a NUL byte, the bytes of its
// companion bitmap. The seeds in tests/data/fuzz-seeds/markfile are the
// sample stampels and the test stampels in that form.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace FuzzInput {

inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input");
    check(file.write(data) == data.size(), "cannot write the input");
}

// Lays the input out as `dir`/fuzz.bmk and, when it has one, fuzz.bmp;
// returns the mark file's path.
inline QString layOutMarkFile(const QTemporaryDir &dir, const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray marker("[companion]\n", 13); // with its NUL
    const qsizetype split = input.indexOf(marker);
    const QString mark = dir.filePath(QStringLiteral("fuzz.bmk"));
    const QString companion = dir.filePath(QStringLiteral("fuzz.bmp"));
    writeFile(mark, split < 0 ? input : input.left(split));
    if (split >= 0)
        writeFile(companion, input.mid(split + marker.size()));
    else
        QFile::remove(companion);
    return mark;
}

} // namespace FuzzInput
