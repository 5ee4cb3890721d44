#pragma once

#include <QDialog>

class QImage;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class TSBitmap;

// "Stampel example <name>": a stampel's picture at its own size, opened from
// the stampel browser's small example. Created by the caller for one showing:
//
//     TfrmBrandmerkExample example(this);
//     example.ShowExampleOf(picture, name);
//
// The window is as large as the picture plus a strip for "Close" and is
// centred on the screen; a picture larger than the screen scrolls inside a
// window that fills it.
class TfrmBrandmerkExample : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBrandmerkExample(QWidget *parent = nullptr);

    // Shows `picture` modally under the caption "Stampel example " + `name`.
    // With the picture's transparent flag set, its pixels of its transparent
    // colour show the window's background.
    void ShowExampleOf(const TSBitmap &picture, const QString &name);
    // The same for a picture already keyed out (TBrandmerk::KeyedImage):
    // its alpha shows the window's background through it.
    void ShowExampleOf(const QImage &picture, const QString &name);

    // Everything ShowExampleOf does before it shows the window: caption,
    // picture, size and place.
    void prepare(const TSBitmap &picture, const QString &name);
    void prepare(const QImage &picture, const QString &name);

    QLabel *picture() const { return Image1; }
    QPushButton *closeButton() const { return btnClose; }

private:
    void createControls();

    QScrollArea *ScrollBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *btnClose = nullptr;
};
