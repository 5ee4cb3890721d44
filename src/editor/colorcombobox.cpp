/*
 * A QComboBox whose item data holds a TColor as qint32. The chooser entry is always the last item
 * (customEntryIndex is count() - 1), and custom colours are inserted just before it.
 * m_lastColorIndex follows the last selection that was not the chooser entry, so color() and a
 * cancelled chooser fall back to it; entryActivated turns the user's activations into colorChosen.
 */
#include "editor/colorcombobox.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

struct NamedColor
{
    const char *name;
    TColor color;
};

// The desktop's basic palette, in its usual order.
const NamedColor kNamedColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
};

QIcon swatch(TColor color)
{
    // The swatch matches the icon size set in the constructor, with a one-pixel black ring inside
    // its edges.
    QPixmap pixmap(16, 12);
    pixmap.fill(toQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

} // namespace

TColorComboBox::TColorComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setIconSize(QSize(16, 12));
    for (const NamedColor &named : kNamedColors)
        insertColor(count(), named.color);
    addItem(customEntryText());
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, &TColorComboBox::entryActivated);
    // Selecting the chooser entry, or no entry (-1), leaves m_lastColorIndex on the colour before.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index != customEntryIndex())
            m_lastColorIndex = index;
    });
}

QString TColorComboBox::customEntryText()
{
    return QStringLiteral("Overige kleuren...");
}

QString TColorComboBox::colorName(TColor color)
{
    // The named colours are checked before the system colour and the red, green, blue text.
    for (const NamedColor &named : kNamedColors) {
        if (named.color == color)
            return QLatin1String(named.name);
    }
    if (color == clWindowText)
        return QStringLiteral("Window text");
    return QStringLiteral("Red %1, green %2, blue %3")
        .arg(colorRed(color))
        .arg(colorGreen(color))
        .arg(colorBlue(color));
}

void TColorComboBox::insertColor(int index, TColor color)
{
    insertItem(index, swatch(color), colorName(color), QVariant::fromValue<qint32>(color));
}

int TColorComboBox::indexOf(TColor color) const
{
    // The search stops before the chooser entry, which holds no colour.
    for (int i = 0; i < customEntryIndex(); ++i) {
        if (itemData(i).value<qint32>() == color)
            return i;
    }
    return -1;
}

bool TColorComboBox::contains(TColor color) const
{
    return indexOf(color) >= 0;
}

TColor TColorComboBox::color() const
{
    // While the chooser entry is shown, the last real colour is given.
    const int index = currentIndex() == customEntryIndex() ? m_lastColorIndex : currentIndex();
    return index >= 0 ? itemData(index).value<qint32>() : clBlack;
}

void TColorComboBox::setColor(TColor color)
{
    int index = indexOf(color);
    if (index < 0) {
        // Inserting at the chooser entry's index pushes that entry down by one, so index now names
        // the new colour.
        index = customEntryIndex();
        insertColor(index, color);
    }
    setCurrentIndex(index);
}

void TColorComboBox::entryActivated(int index)
{
    if (index != customEntryIndex()) {
        Q_EMIT colorChosen(color());
        return;
    }
    // The chooser starts from the colour the box showed before; a cancelled
    // chooser leaves that colour selected.
    const TColor before = itemData(m_lastColorIndex).value<qint32>();
    QColorDialog chooser(toQColor(before), window());
    chooser.setWindowTitle(QStringLiteral("Color"));
    if (chooser.exec() != QDialog::Accepted) {
        // Restoring the selection emits no colorChosen, since only activation reaches
        // entryActivated.
        setCurrentIndex(m_lastColorIndex);
        return;
    }
    // setColor reuses an entry that already holds the chosen colour, so choosing the same custom
    // colour twice adds no second entry.
    setColor(fromQColor(chooser.selectedColor()));
    Q_EMIT colorChosen(color());
}
