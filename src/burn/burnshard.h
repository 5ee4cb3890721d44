#pragma once

#include "burn/outputformat.h"

#include <QString>
#include <QStringList>

// One of N parts of a burn, so that N machines (or processes) that burn the
// same selection into one destination folder, each its own part, together
// write exactly the files one burn of the whole selection writes.
//
// The part of a file depends on nothing but the name it is written under in
// the destination folder (its file name with the extension of the type it is
// written in), compared ignoring letter case. So every source that writes a
// given name lands in one part, whose burn takes them in selection order:
// the later still wins, also on a destination that does not tell letter case
// apart (a network share). The folder a machine mounts the destination at,
// the order of the selection and the number of files play no part, and the
// split is the same on every machine and in every version of the program.
struct BurnShard
{
    int index = 1; // 1 .. count
    int count = 1;

    bool isWhole() const { return count == 1; }

    // "K/N" with whole numbers 1 <= K <= N. False for anything else.
    static bool parse(const QString &text, BurnShard &shard);

    // The part (1 .. count) that the file written under `destinationName`
    // falls in; count >= 1. Only the name is looked at, not a folder before it.
    static int partOf(const QString &destinationName, int count);

    // The name `source` is written under in the destination folder with
    // `format`; a source that is not written (keep file type, a path of no
    // known type) counts under its own file name, so that it too is burnt by
    // exactly one part.
    static QString destinationName(const QString &source, OutputFormat format);

    // The files of `files` (in selection order) that fall in this part, in
    // the same order.
    QStringList filter(const QStringList &files, OutputFormat format) const;
};
