/*
 * Turns a stampel's settings into the settings for one photo, and converts the size percentage and
 * the measured side to text and back. placedOn first swaps in the portrait placement when it
 * applies. Then, when isRelative holds, it scales the size, offsets and shadow depth through
 * scaled. It marks the result as designed, so the result is not scaled again. percentText and
 * parsePercent convert between hundredths and text, sideName and sideFromName between a side and
 * its name.
 */
#include "model/stampelsize.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace StampelSize {

bool isRelative(const StampelSettings &s)
{
    return s.sizeOf >= SizeOfShorterSide && s.sizeOf <= SizeOfWidth && s.sizeHundredths >= kMinHundredths
        && s.sizeHundredths <= kMaxHundredths;
}

int scaled(int value, qint64 numerator, qint64 denominator)
{
    // In 128 bits: offsets from a mark file may be as large as an int holds.
    const __int128 product = __int128(value) * numerator;
    // Adding the denominator to twice the magnitude rounds half up before truncating: 3 × 5 / 2
    // gives (30 + 2) / 4 = 8, and -15 / 2 gives -8.
    const __int128 magnitude = (product < 0 ? -product : product) * 2 + denominator;
    __int128 result = magnitude / (2 * __int128(denominator));
    if (product < 0)
        result = -result;
    return int(std::clamp<__int128>(result, -(__int128(1) << 30), __int128(1) << 30));
}

StampelSettings placedOn(const StampelSettings &settings, QSize photo)
{
    StampelSettings s = settings;
    if (s.portraitPlacement && photo.height() > photo.width()) {
        s.anchor = s.portraitAnchor;
        s.left = s.portraitLeft;
        s.right = s.portraitRight;
        s.top = s.portraitTop;
        s.bottom = s.portraitBottom;
    }
    // Cleared so that placing the result again keeps the offsets chosen and scaled here.
    s.portraitPlacement = false;
    // A designed width of zero or less would divide by zero in scaled.
    if (!isRelative(settings) || settings.width <= 0 || settings.height <= 0)
        return s;

    const int side = s.sizeOf == SizeOfShorterSide ? std::min(photo.width(), photo.height())
                   : s.sizeOf == SizeOfLongerSide  ? std::max(photo.width(), photo.height())
                                                   : photo.width();
    // P = 1250 on a side of 4000 gives w = 500; a designed 300 × 200 then gets h = round(200 × 500
    // / 300) = 333.
    const int w = std::max(1, scaled(s.sizeHundredths, std::max(side, 0), 10000));
    const int W = settings.width;
    s.width = w;
    s.height = std::max(1, scaled(settings.height, w, W));
    s.left = scaled(s.left, w, W);
    s.right = scaled(s.right, w, W);
    s.top = scaled(s.top, w, W);
    s.bottom = scaled(s.bottom, w, W);
    s.shadowDepth = std::max(1, scaled(settings.shadowDepth, w, W));
    s.drawScale = double(w) / W;
    s.sizeOf = SizeAsDesigned;
    s.sizeHundredths = 0;
    return s;
}

QString percentText(int hundredths)
{
    QString text = QString::number(hundredths / 100);
    const int fraction = hundredths % 100;
    if (fraction != 0) {
        // Tenths then hundredths: 1205 gives "12.0" and then "5", so "12.05".
        text += u'.' + QString::number(fraction / 10);
        if (fraction % 10 != 0)
            text += QString::number(fraction % 10);
    }
    return text;
}

int parsePercent(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,3})(?:\\.(\\d{0,2}))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return -1;
    QString fraction = m.captured(2);
    // Pads to two digits, so "12.5" reads as 1250 and "12." as 1200.
    while (fraction.size() < 2)
        fraction += u'0';
    const int hundredths = m.captured(1).toInt() * 100 + fraction.toInt();
    return hundredths >= kMinHundredths && hundredths <= kMaxHundredths ? hundredths : -1;
}

QString sideName(int sizeOf)
{
    switch (sizeOf) {
    case SizeOfShorterSide: return QStringLiteral("short");
    case SizeOfLongerSide: return QStringLiteral("long");
    case SizeOfWidth: return QStringLiteral("width");
    default: return QString();
    }
}

int sideFromName(const QString &name)
{
    for (int side : {SizeOfShorterSide, SizeOfLongerSide, SizeOfWidth})
        if (name == sideName(side))
            return side;
    return SizeAsDesigned;
}

} // namespace StampelSize
