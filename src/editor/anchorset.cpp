/*
 * Pure functions on the TAnchors bit set: the set a click proposes, its size, its name and where
 * an example label stands. kOrder lists the five anchors anchorCount counts.
 */
#include "editor/anchorset.h"

#include <optional>

namespace {

constexpr TAnchor kOrder[] = {akLeft, akRight, akTop, akBottom, akCenter};

// Returns a set rather than an anchor so that Center can give the empty set, whose complement then
// removes nothing.
TAnchors opposite(TAnchor anchor)
{
    switch (anchor) {
    case akLeft: return akRight;
    case akRight: return akLeft;
    case akTop: return akBottom;
    case akBottom: return akTop;
    case akCenter: return 0;
    }
    return 0;
}

} // namespace

TAnchors anchorClicked(TAnchors current, TAnchor anchor)
{
    if (current & anchor)
        return current & ~anchor;
    // Example: current Left|Top, click Right: Left|Top|Right, then Left removed, giving Right|Top.
    return (current | anchor) & ~opposite(anchor);
}

int anchorCount(TAnchors set)
{
    int count = 0;
    // Bits other than these five are not counted.
    for (TAnchor anchor : kOrder)
        count += (set & anchor) ? 1 : 0;
    return count;
}

QString anchorWords(TAnchors set)
{
    QString words;
    if (set & akLeft)
        words += QLatin1String("Left ");
    if (set & akRight)
        words += QLatin1String("Right ");
    if (set & akTop)
        words += QLatin1String("Top ");
    if (set & akBottom)
        words += QLatin1String("Bottom ");
    if (set & akCenter)
        words += QLatin1String("Center");
    return QLatin1Char('(') + words.trimmed() + QLatin1Char(')');
}

QPoint examplePosition(TAnchors set, QSize box, QSize label)
{
    std::optional<int> x;
    std::optional<int> y;
    if (set & akLeft)
        x = 0;
    // When both edges of an axis are set, the later one (Right, Bottom) decides.
    if (set & akRight)
        x = box.width() - label.width();
    if (set & akTop)
        y = 0;
    if (set & akBottom)
        y = box.height() - label.height();
    // Center only fills an axis no edge took: box 100×40, label 30×10, Center alone gives x 50 -
    // 15 = 35, y 20 - 5 = 15.
    if (set & akCenter) {
        if (!x)
            x = box.width() / 2 - label.width() / 2;
        if (!y)
            y = box.height() / 2 - label.height() / 2;
    }
    return QPoint(x.value_or(0), y.value_or(0));
}
