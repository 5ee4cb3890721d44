#pragma once

#include "model/color.h"
#include "model/tsbitmap.h"
#include "model/tsfont.h"

#include <QString>

// The anchor set: which edges of a picture a stampel's offsets are measured
// from. Bit values as the program holds them; the mark file stores another
// encoding (MarkFile::anchorWord).
enum TAnchor { akLeft = 1, akRight = 2, akTop = 4, akBottom = 8, akCenter = 16 };
using TAnchors = int;

// The picture of a logo stampel with an identity. Every new picture gets a
// revision of its own and a copy keeps it, so two logos compare equal exactly
// when one is a copy of the other: asking whether a kept rendering is still
// current costs no comparison of pixels. A logo is only replaced, never
// changed in place.
struct StampelLogo
{
    StampelLogo() = default;
    explicit StampelLogo(const TSBitmap &picture);

    TSBitmap picture;
    quint64 revision = 0; // 0 for the empty logo a stampel starts with

    bool operator==(const StampelLogo &other) const { return revision == other.revision; }
};

// Every setting of one stampel, as a value: what its mark file stores and
// what its raster is drawn from. Copying is assigning; two settings are equal
// when a stampel drawn from the one looks and sits as one drawn from the
// other. Holds values as given; the normalising (offsets, colours, clamps) is
// the stampel's setters' and the mark-file reader's.
struct StampelSettings
{
    StampelSettings();

    QString tekst;                       // lines separated by CR LF
    int alignment = 0;                   // 0 left, 1 right, 2 centred
    int width = 300;                     // pixels, before rotation
    int height = 200;
    TAnchors anchor = akRight | akBottom;
    int left = 1;                        // pixels from the picture's edges
    int right = 1;
    int top = 1;
    int bottom = 1;
    int angle = 0;                       // 1 right, 2 half, 3 left turn
    TColor color = 16777215;             // background; keyed out when transparent
    bool transparent = true;
    int seeThrough = 0;                  // percent of the picture showing through
    bool border = false;
    TColor borderColor = 0;
    int horzShadow = 1;                  // 0 to the left, otherwise to the right
    int vertShadow = 1;                  // 0 upwards, otherwise downwards
    int shadowDepth = 2;                 // pixels, 1..15
    bool smoothEdges = false;

    quint8 markType = 0;                 // 0 text, 1 logo
    TSFont font;                         // face, colour and style; the size is the renderer's
    bool outline = false;                // letters drawn as contours in the font colour
    TColor outlineColor = 16777215;      // fill of outlined letters
    bool outlineTransparent = true;      // outlined letters left hollow
    bool shadow = false;
    TColor shadowColor = 8421504;
    StampelLogo logo;

    // --- size relative to the photo (see model/stampelsize.h) -----------
    // How big the stampel is on each photo: as designed (width × height
    // pixels), or its width a share of the photo's shorter side, longer
    // side or width, the rest in proportion.
    int sizeOf = 0;                      // StampelSizeOf
    int sizeHundredths = 0;              // P × 100 (P from 1 to 100), when relative
    // Drawn size over designed size, for a stampel placed on a photo
    // (placedOn): the letter-size limit and the frame scale with it. 1 as
    // designed; never stored.
    double drawScale = 1.0;
    // A second placement for photos taller than wide, when set.
    bool portraitPlacement = false;
    TAnchors portraitAnchor = akRight | akBottom;
    int portraitLeft = 1;
    int portraitRight = 1;
    int portraitTop = 1;
    int portraitBottom = 1;

    bool operator==(const StampelSettings &other) const = default;
};

// The RGB a stored colour draws as (system colour resolved, flag bits
// dropped).
TColor drawnColor(TColor color);
