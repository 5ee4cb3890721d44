#pragma once

#include "model/color.h"

#include <QComboBox>

// A drop-down list of colours: the sixteen named colours of the desktop's
// basic palette, then the colours chosen beyond them (custom entries), and
// last an entry "Overige kleuren..." that opens Qt's colour chooser. A colour
// chosen there becomes a custom entry just before that last entry.
//
// The box holds stored colours exactly (0x00BBGGRR, flag bits and the
// window-text system colour included), so a colour handed in comes back out
// unchanged, whether or not it is one of the named ones.
//
// colorChosen is emitted only for what the user chose (with the mouse, the
// arrow keys or the chooser), never for setColor, so a caller can fill the
// box from a stampel without writing the same value back.
class TColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TColorComboBox(QWidget *parent = nullptr);

    // The colour selected; clBlack before anything was selected.
    TColor color() const;
    // Selects the entry holding exactly `color`, adding a custom entry for it
    // when none does. Emits nothing.
    void setColor(TColor color);
    // Whether an entry (named or custom) holds exactly `color`.
    bool contains(TColor color) const;

    // The text of the entry that opens the colour chooser.
    static QString customEntryText();
    // How an entry names `color`: its name among the named colours,
    // "Window text" for the system colour, otherwise its red, green and blue.
    static QString colorName(TColor color);

Q_SIGNALS:
    void colorChosen(TColor color);

private:
    void entryActivated(int index);
    int indexOf(TColor color) const;
    int customEntryIndex() const { return count() - 1; }
    void insertColor(int index, TColor color);

    int m_lastColorIndex = 0;
};
