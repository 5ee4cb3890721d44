#pragma once

#include "model/color.h"
#include "model/tsfont.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TColorComboBox;

// The modal "Font" window: face, colour and style of a text stampel's
// letters, an outline with an optional fill colour, and a drop shadow, with a
// live sample. It works on its own copies; the caller hands the stampel's
// values in, runs Execute and, when it returns true, takes them back:
//
//     TfrmFontDialog dialog(this);
//     dialog.SetOutline(b.Outline); ...              // the shadow and outline values
//     dialog.SetDialogFont(b.Font);
//     if (dialog.Execute()) { b.Font = dialog.DialogFont(); ... }
//
// Colours are stored colours (0x00BBGGRR). Pure white is kept for a
// stampel's keyed-out background, so the text and fill colours come back as
// the near-white 250, 250, 250 when white was chosen.
class TfrmFontDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFontDialog(QWidget *parent = nullptr);

    // Ticks "Outline"; true when it is ticked and enabled (the face has
    // outlines).
    bool Outline() const;
    void SetOutline(bool value);
    // The fill colour of outlined letters.
    TColor OutlineColor() const;
    void SetOutlineColor(TColor value);
    // Hollow outlined letters: "Fill color" unticked while enabled. False
    // whenever "Outline" is unticked (letters filled).
    bool OutlineTransparent() const;
    void SetOutlineTransparent(bool value);
    bool Shadow() const;
    void SetShadow(bool value);
    TColor ShadowColor() const;
    void SetShadowColor(TColor value);
    // 0 left, 1 right; any other value handed in counts as right, as the
    // stampel draws it.
    int HorzShadow() const;
    void SetHorzShadow(int value);
    // 0 above, 1 below; likewise.
    int VertShadow() const;
    void SetVertShadow(int value);
    // 1 to 15 pixels.
    int ShadowDepth() const;
    void SetShadowDepth(int value);

    // The working font: the caller copies the stampel's font in before
    // Execute. Read back, it is built from the controls: the face from the
    // face list, the colour from the colour box (white as 250, 250, 250),
    // the ticked styles, at 16 points.
    TSFont DialogFont() const;
    void SetDialogFont(const TSFont &font);

    // Shows the window modally with the working font's face, styles and
    // colour; true when the user pressed OK.
    bool Execute();

    // Whether the outline can be drawn for `face`: a face with scalable
    // outlines, once an alias such as "Arial" is resolved to the face that
    // is really used.
    static bool hasOutlines(const QString &face);

    // The colour of the text that asks for the grey background: white as
    // the dialog hands it on.
    static constexpr TColor kNearWhite = 0x00FAFAFA;
    // The light grey that keeps near-white letters visible (red 232, green
    // 226, blue 221).
    static QColor nearWhiteBackground() { return QColor(232, 226, 221); }

    // The sample as drawn, for the window's picture and the tests.
    QImage sampleImage() const;

private:
    void createControls();
    void selectFace(const QString &face);
    void faceChanged();
    void outlineClicked();
    void fillColorClicked();
    void updateShadowControls();
    void repaintSample();

    QLabel *Label1 = nullptr;
    QFontComboBox *JvFontComboBox1 = nullptr;
    QLabel *Label3 = nullptr;
    TColorComboBox *JvColorComboBox1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *cbBold = nullptr;
    QCheckBox *cbItalic = nullptr;
    QCheckBox *cbUnderLined = nullptr;
    QCheckBox *cbStrikeOut = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QCheckBox *cbOutline = nullptr;
    QCheckBox *cbFillColor = nullptr;
    TColorComboBox *ccbOutline = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QCheckBox *cbShadow = nullptr;
    QLabel *Label2 = nullptr;
    TColorComboBox *ccbShadow = nullptr;
    QLabel *Label4 = nullptr;
    QComboBox *cbHorzShadow = nullptr;
    QLabel *Label5 = nullptr;
    QComboBox *cbVertSahdow = nullptr;
    QLabel *Label6 = nullptr;
    QSpinBox *seShadowDepth = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *PaintBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    TSFont m_font;          // the working font
    QString m_standInFace;  // the face the list shows for a face not installed
    bool m_result = false;
};
