#include "model/tsfont.h"

#include <cstdlib>

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    qint64 p = qint64(a) * b;
    qint64 q = c;
    if (q < 0) {
        p = -p;
        q = -q;
    }
    return int(p >= 0 ? (p + q / 2) / q : -((-p + q / 2) / q));
}

void installFontSubstitutions()
{
    static const bool installed = [] {
        // Substitutes only serve when the face itself is missing, so a system
        // with the Windows faces installed keeps using them.
        const QStringList sans = { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") };
        const QStringList serif = { QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif") };
        const QStringList mono = { QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono") };
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
        QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"), sans);
        QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
        QFont::insertSubstitutions(QStringLiteral("MS Serif"), serif);
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"), serif);
        QFont::insertSubstitutions(QStringLiteral("Courier New"), mono);
        return true;
    }();
    Q_UNUSED(installed);
}

int TSFont::pixelSize() const
{
    const int pixels = mulDiv(std::abs(size), 96, 72);
    return pixels < 1 ? 1 : pixels;
}

QFont TSFont::toQFont() const
{
    installFontSubstitutions();
    QFont font(name);
    font.setPixelSize(pixelSize());
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    // Unsmoothed edges keep every letter pixel exactly the text colour, so
    // keying out the background stays exact. Widths are plain sums of
    // advances, as the layout of the stampel text expects.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferOutline | QFont::PreferNoShaping));
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}
