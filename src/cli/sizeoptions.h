#pragma once

#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;
class TBrandmerk;

// --size P and --size-of SIDE of `stampel burn` and `stampel render`: the
// stampel's size relative to each photo for one run, whatever its mark file
// says.
class SizeOptions
{
public:
    SizeOptions();
    QList<QCommandLineOption> options() const { return {m_size, m_sizeOf}; }
    // Checks the values (UsageError) and applies them to `stampel` for this
    // use only.
    void apply(const QCommandLineParser &parser, TBrandmerk &stampel) const;

private:
    QCommandLineOption m_size;
    QCommandLineOption m_sizeOf;
};
