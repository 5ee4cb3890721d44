#pragma once

#include "burn/outputformat.h"

#include <QString>
#include <QStringList>

class FieldText;

// Renaming a batch's output with a template of fields (model/fieldtext.h):
// each file's name without folder and extension, computed before anything is
// burnt, so that two files that would get one name are refused up front.
//
// Only what the template uses is read: {taken} and {camera} read the file's
// EXIF (a JPEG's header only), {width} and {height} its size as written
// (after --resize). Characters a file name cannot hold ('/', NUL) become '_'.
//
// Returns the names in the order of `files`; for two files with one name or
// a name that comes out empty, an empty list with `error` naming the files.
// A file that cannot be read throws StampelError.
QStringList renamedFiles(const FieldText &pattern, const QStringList &files, OutputFormat format, int resize,
                         QString *error);
