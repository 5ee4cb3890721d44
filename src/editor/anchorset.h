#pragma once

#include "model/brandmerk.h"

#include <QPoint>
#include <QSize>
#include <QString>

// The anchor set as the properties window edits it: at most two anchors,
// never Left with Right nor Top with Bottom.

// The set a click on the panel of `anchor` proposes: the anchor leaves the
// set when it is in it; otherwise it joins, and the opposite edge of the
// same axis leaves (Center has no opposite).
TAnchors anchorClicked(TAnchors current, TAnchor anchor);

// How many of the five anchors `set` holds.
int anchorCount(TAnchors set);

// Whether the window accepts `set`: at most two anchors. A third one is
// refused whichever it is, Center included.
inline bool anchorsAcceptable(TAnchors set) { return anchorCount(set) <= 2; }

// The set in words, in the order Left, Right, Top, Bottom, Center, between
// brackets: "(Right Bottom)", "(Center)", "()".
QString anchorWords(TAnchors set);

// Where a label of `label` size stands in a box of `box` size for `set`:
// against the anchored edges, centred on an axis that only Center holds,
// at 0 on an axis without anchor. Halves are integer halves.
QPoint examplePosition(TAnchors set, QSize box, QSize label);
