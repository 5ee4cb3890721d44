#pragma once

#include "model/color.h"

#include <QDialog>
#include <QImage>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;
class TSBitmap;

// The modal window "Select color to be made transparent": it shows a logo
// picture and lets the user pick, by clicking into it, the colour that is to
// become see-through. The caller runs Execute and, when it returns true,
// reads the chosen colour with Color():
//
//     TfrmTransparentColorDialog picker(this);
//     if (picker.Execute(b.Logo))
//         b.SetColor(picker.Color());
//
// The colour starts as the picture's transparent colour (the colour set on
// it, else its bottom-left pixel) with the flag 0x02000000, as the desktop
// hands such a colour over; a picked pixel is a plain colour. A press of any
// mouse button on the picture picks the pixel under it; a double click also
// accepts it (the user still closes the window). With the keyboard, the
// arrow keys move a marker over the picture (with Shift ten pixels at a
// time) and Space picks the pixel under it. OK accepts; Cancel and Escape
// refuse; the close box keeps what the user did so far.
class TfrmTransparentColorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTransparentColorDialog(QWidget *parent = nullptr);

    // Shows `picture` modally; whether the user accepted a colour.
    bool Execute(const TSBitmap &picture);
    // The colour of the swatch: the chosen colour.
    TColor Color() const { return m_color; }

    // The flag a colour taken from a picture's own transparent colour
    // carries; only the low three bytes are the colour.
    static constexpr TColor kPictureColorFlag = 0x02000000;

    // Where the picture view stands for a picture of `picture` size (for the
    // window and the tests).
    QRect imageGeometry() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TPickView;
    void createControls();
    void placeImage(QSize picture);
    void setSwatch(TColor color);
    void pick(QPoint point);
    void pickAndAccept(QPoint point);

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QFrame *Shape2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Image1 = nullptr;

    QImage m_picture;
    TColor m_color = clWhite;
    bool m_result = false;
};
