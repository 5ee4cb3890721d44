/*
 * Defines the --size and --size-of options and, once the parser has read the arguments, checks
 * their values and gives the stampel a size relative to each photo for this run. The options come
 * from options(), and apply() reads them through the same parser. Nothing is set when --size is
 * absent.
 */
#include "cli/sizeoptions.h"

#include "cli/commands.h"
#include "model/brandmerk.h"
#include "model/stampelsize.h"

#include <QCommandLineParser>

SizeOptions::SizeOptions()
    : m_size(QStringLiteral("size"),
             QStringLiteral("Make the stampel's width P percent of one side of each photo (P from 1 to\n"
                            "100, at most two decimals; the shorter side unless --size-of says\n"
                            "otherwise); its height, offsets and letters follow in proportion."),
             QStringLiteral("P"))
    , m_sizeOf(QStringLiteral("size-of"),
               QStringLiteral("The side --size is a percentage of: short, long or width (default short)."),
               QStringLiteral("short|long|width"))
{
}

void SizeOptions::apply(const QCommandLineParser &parser, TBrandmerk &stampel) const
{
    // Without --size-of the percentage is of the shorter side.
    int side = SizeOfShorterSide;
    if (parser.isSet(m_sizeOf)) {
        side = StampelSize::sideFromName(parser.value(m_sizeOf));
        // A name that maps to SizeAsDesigned is refused: --size-of must name a side. Its value is
        // checked before the check that --size is given.
        if (side == SizeAsDesigned)
            throw UsageError{QStringLiteral("--size-of wants short, long or width, not '%1'")
                                 .arg(parser.value(m_sizeOf))};
        if (!parser.isSet(m_size))
            throw UsageError{QStringLiteral("--size-of needs --size")};
    }
    // Without --size the stampel keeps the size its mark file gives.
    if (!parser.isSet(m_size))
        return;
    // The percentage comes back in hundredths, and a negative result marks text that parsePercent
    // refused.
    const int hundredths = StampelSize::parsePercent(parser.value(m_size));
    if (hundredths < 0)
        throw UsageError{QStringLiteral("--size wants a percentage from 1 to 100 with at most two decimals, not '%1'")
                             .arg(parser.value(m_size))};
    stampel.UseRelativeSize(side, hundredths);
}
