#include "model/textlayout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QHash>

namespace {

QFont fontAt(TSFont font, int points)
{
    font.size = points;
    return font.toQFont();
}

} // namespace

int lineHeightAt(TSFont font, int points)
{
    const QFontMetrics metrics(fontAt(std::move(font), points));
    return metrics.ascent() + metrics.descent();
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The position after the character at `i`, keeping surrogate pairs whole.
int nextCharacter(const QString &text, int i)
{
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return i + 2;
    return i + 1;
}

// Advance widths of the prefixes of a paragraph: the width of [a, b) is
// at(b) - at(a). The stampel's fonts are set without kerning or shaping, so a
// string is exactly as wide as the sum of its characters, and one pass of
// single-character measures serves every line of every try; measuring each
// candidate line would cost the square of a long word's length.
class PrefixWidths
{
public:
    PrefixWidths(const QString &paragraph, const QFontMetrics &metrics, QHash<QString, int> &cache)
        : m_widths(paragraph.size() + 1, 0)
    {
        int i = 0;
        while (i < paragraph.size()) {
            const int next = nextCharacter(paragraph, i);
            const QString character = paragraph.mid(i, next - i);
            auto found = cache.constFind(character);
            if (found == cache.constEnd())
                found = cache.insert(character, metrics.horizontalAdvance(character));
            for (int j = i + 1; j <= next; ++j)
                m_widths[j] = m_widths[i] + (j == next ? found.value() : 0);
            i = next;
        }
    }
    qint64 width(int from, int to) const { return m_widths[to] - m_widths[from]; }

private:
    QList<qint64> m_widths;
};

// Splits one paragraph (a text without hard breaks) into box lines.
void wrapParagraph(const QString &paragraph, const QFontMetrics &metrics, int boxWidth,
                   QHash<QString, int> &cache, QStringList &lines)
{
    const int n = paragraph.size();
    if (n == 0) {
        lines.append(QString());
        return;
    }
    const PrefixWidths widths(paragraph, metrics, cache);
    int start = 0;
    while (start < n) {
        // Take words while the line up to the end of the word fits; the
        // blanks after a taken word go with it.
        int lineEnd = -1;
        int i = start;
        while (i < n && isBlank(paragraph.at(i)))
            ++i;
        while (i < n) {
            int wordEnd = i;
            while (wordEnd < n && !isBlank(paragraph.at(wordEnd)))
                ++wordEnd;
            if (widths.width(start, wordEnd) > boxWidth)
                break;
            i = wordEnd;
            while (i < n && isBlank(paragraph.at(i)))
                ++i;
            lineEnd = i;
        }
        if (lineEnd < 0 && i >= n) // only blanks left: they end the paragraph's last line
            lineEnd = n;
        if (lineEnd < 0) {
            // The first word does not fit: break it after the last character
            // that does, keeping at least one.
            lineEnd = nextCharacter(paragraph, start);
            while (lineEnd < n) {
                const int next = nextCharacter(paragraph, lineEnd);
                if (widths.width(start, next) > boxWidth)
                    break;
                lineEnd = next;
            }
        }
        lines.append(paragraph.mid(start, lineEnd - start));
        start = lineEnd;
    }
}

} // namespace

QStringList wrapText(const QString &text, const QFontMetrics &metrics, int boxWidth)
{
    QStringList lines;
    QHash<QString, int> cache;
    int start = 0;
    const int n = text.size();
    for (int i = 0; i <= n; ++i) {
        if (i < n && text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        wrapParagraph(text.mid(start, i - start), metrics, boxWidth, cache, lines);
        if (i + 1 < n && text.at(i) == u'\r' && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

QString trimLine(const QString &line)
{
    int from = 0;
    int to = line.size();
    while (from < to && line.at(from).unicode() <= 32)
        ++from;
    while (to > from && line.at(to - 1).unicode() <= 32)
        --to;
    return line.mid(from, to - from);
}

TextLayout layoutText(const TextLayoutInput &input)
{
    TextLayout layout;
    if (input.text.isEmpty())
        return layout;

    const int depth = input.shadow ? input.shadowDepth : 0;
    const int boxWidth = input.width - depth;
    const int boxHeight = input.height - depth;

    int points = 70;
    int step = 2;
    int lowest = 4;
    if (input.scale != 1.0 && input.scale > 0) {
        points = std::max(1, int(70 * input.scale));
        step = 1;
        lowest = std::max(1, int(std::lround(4 * input.scale)));
    }
    QStringList wrapped;
    for (;;) {
        const QFontMetrics metrics(fontAt(input.font, points));
        const qint64 pitch = metrics.ascent() + metrics.descent() + 1;
        wrapped = wrapText(input.text, metrics, boxWidth);
        if (qint64(wrapped.size()) * pitch < boxHeight)
            break;
        points -= step;
        if (points <= lowest) {
            points = lowest;
            wrapped = wrapText(input.text, QFontMetrics(fontAt(input.font, points)), boxWidth);
            break;
        }
    }

    const QFontMetrics metrics(fontAt(input.font, points));
    const int h = metrics.ascent() + metrics.descent();
    layout.points = points;
    layout.lineHeight = h;
    layout.wrapped = wrapped;

    const int rasterWidth = input.width;
    const int d = input.shadowDepth;
    int y = int(input.height / 2 - (qint64(h) * wrapped.size()) / 2);
    int x = 1;
    for (const QString &box : std::as_const(wrapped)) {
        TextLayoutLine line;
        line.text = trimLine(box);
        const int w = metrics.horizontalAdvance(line.text);
        line.width = w;
        switch (input.alignment) {
        case 0: x = 1; break;
        case 1: x = rasterWidth - w - 1; break;
        case 2: x = rasterWidth / 2 - w / 2; break;
        default: break; // keeps the place of the line before
        }
        if (input.shadow) {
            int sx, sy;
            if (input.horzShadow != 0) {
                // The line moves left until its shadow fits.
                sx = x + d;
                const int excess = w + sx - rasterWidth;
                if (excess > 0) {
                    sx -= excess;
                    x -= excess;
                }
            } else {
                sx = x - d;
                if (sx < 1) {
                    x += -sx;
                    sx = 1;
                }
            }
            if (input.vertShadow != 0) {
                sy = y + d;
            } else {
                sy = y - d;
                if (sy < 1) {
                    y += -sy; // carries over to the lines below
                    sy = 1;
                }
            }
            line.shadowPosition = QPoint(sx, sy);
        }
        line.position = QPoint(x, y);
        layout.lines.append(line);
        y += h;
    }
    return layout;
}
