/*
 * Tests the dialog that picks which colour of a picture becomes transparent, driving it through
 * its own modal loop. Each test registers a callback with whenModal, calls Execute, and the
 * callback then acts on the dialog while it is modal. Afterwards the test checks the returned
 * accept flag and Color(). The 100 × 50 logo supplies known pixels: a blue background, a red block
 * and a green corner. The mouse is aimed at them in picture coordinates, and the keyboard walks to
 * them from the bottom-left corner.
 */
#include "desktop/modaldriver.h"
#include "editor/frmtransparentcolordialog.h"
#include "model/tsbitmap.h"

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

// The transparent-colour picker: its three outcomes, where the picture
// stands, and picking by mouse and by keyboard.
class TestTransparentColorDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void pictureIsCentredWhereItFits_data();
    void pictureIsCentredWhereItFits();
    void colourSetOnThePictureComesFirst();
    void keyboardPickShowsACrossHair();

private:
    // A 100 × 50 logo: a blue background with a red block and a green
    // bottom-left corner pixel.
    static TSBitmap logo();
};

namespace {

// TColor keeps red in the low byte and blue in the third, so 0xFF0000 is blue; the cross-hair test
// matches this background against QColor(0, 0, 255).
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;

} // namespace

TSBitmap TestTransparentColorDialog::logo()
{
    TSBitmap bitmap;
    // The brush is set before reset, so the new 24-bit surface comes up blue and only the red
    // block and the green pixel need drawing.
    bitmap.setBrushColor(kBlue);
    bitmap.reset(100, 50, TSBitmap::pf24bit);
    // The block covers x 30–39 and y 10–19, so the point (35, 15) used for every red pick lies
    // well inside it.
    for (int y = 10; y < 20; ++y) {
        for (int x = 30; x < 40; ++x)
            bitmap.setPixel(x, y, kRed);
    }
    // Bottom-left is (0, 49), the last row of the 50-pixel height.
    bitmap.setPixel(0, 49, kGreen);
    return bitmap;
}

void TestTransparentColorDialog::outcomes_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("result");
    QTest::addColumn<TColor>("color");

    // With no pick, Color() is the bottom-left pixel with the picture-colour flag set, as the "OK
    // at once" and "close box alone" rows expect.
    const TColor bottomLeft = kGreen | TfrmTransparentColorDialog::kPictureColorFlag;
    QTest::newRow("OK at once") << "ok" << true << bottomLeft;
    // A pick survives a refusal: Execute returns false, yet Color() already holds the red that was
    // clicked.
    QTest::newRow("pick, Cancel") << "click red, cancel" << false << kRed;
    QTest::newRow("pick, Escape") << "click red, escape" << false << kRed;
    // The expected true shows that the double click itself accepts, so the close that follows no
    // longer refuses.
    QTest::newRow("double click, close box") << "double red, close" << true << kRed;
    QTest::newRow("close box alone") << "close" << false << bottomLeft;
    QTest::newRow("right button picks too") << "right red, ok" << true << kRed;
    // Clicks and double clicks in the view below the picture neither pick nor accept, so the
    // unflagged default stays and the close refuses.
    QTest::newRow("below the picture: nothing") << "click below, double below, close" << false << bottomLeft;
    QTest::newRow("keyboard") << "keys, ok" << true << kBlue;
}

void TestTransparentColorDialog::outcomes()
{
    QFETCH(QString, steps);
    QFETCH(bool, result);
    QFETCH(TColor, color);

    TfrmTransparentColorDialog picker;
    QCOMPARE(picker.windowTitle(), QStringLiteral("Select color to be made transparent"));
    // The callback runs only once the dialog is modal, so every step happens inside Execute and
    // before it returns.
    whenModal([&](QWidget *modal) {
        QWidget *image = modal->findChild<QWidget *>(QStringLiteral("Image1"));
        // Widget coordinates of Image1 match picture coordinates, so (35, 15) is the pixel at x
        // 35, y 15.
        const QPoint red(35, 15);
        // The view is 50 + 71 = 121 pixels high, so y 60 lies below the picture's last row, 49,
        // but still inside the view.
        const QPoint below(35, 60); // inside the view, under the picture
        for (const QString &step : steps.split(QStringLiteral(", "))) {
            if (step == QLatin1String("click red"))
                QTest::mouseClick(image, Qt::LeftButton, {}, red);
            else if (step == QLatin1String("right red"))
                QTest::mouseClick(image, Qt::RightButton, {}, red);
            else if (step == QLatin1String("double red"))
                QTest::mouseDClick(image, Qt::LeftButton, {}, red);
            else if (step == QLatin1String("click below"))
                QTest::mouseClick(image, Qt::LeftButton, {}, below);
            else if (step == QLatin1String("double below"))
                QTest::mouseDClick(image, Qt::LeftButton, {}, below);
            else if (step == QLatin1String("keys")) {
                // From the bottom-left corner, one up and one right: blue.
                image->setFocus();
                // The cursor starts at (0, 49): Up moves it to (0, 48), Right to (1, 48), which is
                // blue, and Space picks it.
                QTest::keyClick(image, Qt::Key_Up);
                QTest::keyClick(image, Qt::Key_Right);
                QTest::keyClick(image, Qt::Key_Space);
            } else if (step == QLatin1String("ok"))
                modal->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            else if (step == QLatin1String("cancel"))
                modal->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            else if (step == QLatin1String("escape"))
                QTest::keyClick(image, Qt::Key_Escape);
            else if (step == QLatin1String("close"))
                modal->close();
        }
    });
    // The freshly built logo is passed by value in each row, so no row sees another row's picks.
    QCOMPARE(picker.Execute(logo()), result);
    QCOMPARE(picker.Color(), color);
    // Whatever the outcome, the dialog must be hidden once Execute returns.
    QVERIFY(!picker.isVisible());
}

void TestTransparentColorDialog::pictureIsCentredWhereItFits_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("view");

    // The window is 668 × 453 with a 41-pixel button panel, so the picture's
    // panel is 668 × 412; the view reaches 71 pixels below the picture.
    QTest::newRow("100 x 50, centred both ways") << QSize(100, 50) << QRect(284, 146, 100, 121);
    // A picture wider than the 668-pixel panel starts at x 0, while its vertical place stays the
    // centred 146.
    QTest::newRow("too wide: at the left") << QSize(700, 50) << QRect(0, 146, 700, 121);
    // The view of 400 + 71 = 471 pixels is higher than the 412-pixel panel, so it starts 16 pixels
    // from the top instead of being centred; x stays (668 − 100) / 2 = 284.
    QTest::newRow("too high: 16 from the top") << QSize(100, 400) << QRect(284, 16, 100, 471);
    QTest::newRow("too large: cut off") << QSize(900, 900) << QRect(0, 16, 900, 971);
}

void TestTransparentColorDialog::pictureIsCentredWhereItFits()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, view);

    // The bitmap's contents are left at what the size constructor gives, because only the geometry
    // is checked.
    TSBitmap bitmap(picture.width(), picture.height());
    TfrmTransparentColorDialog picker;
    QRect shown;
    whenModal([&](QWidget *modal) {
        // The geometry is read while the dialog is modal, since that is when the picture has been
        // placed in the sized window.
        shown = picker.imageGeometry();
        QCOMPARE(modal->size(), QSize(668, 453));
        modal->close();
    });
    picker.Execute(bitmap);
    QCOMPARE(shown, view);
}

void TestTransparentColorDialog::colourSetOnThePictureComesFirst()
{
    TSBitmap bitmap = logo();
    // A transparent colour already on the bitmap takes the place of the bottom-left default.
    bitmap.setTransparentColor(kRed);
    TfrmTransparentColorDialog picker;
    whenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); });
    QVERIFY(picker.Execute(bitmap));
    // The flag is set here as for the default, so it marks a colour taken from the picture, not
    // from a click.
    QCOMPARE(picker.Color(), kRed | TfrmTransparentColorDialog::kPictureColorFlag);
}

// Where Space will pick is marked on the picture, the pixel itself in sight.
void TestTransparentColorDialog::keyboardPickShowsACrossHair()
{
    TfrmTransparentColorDialog picker;
    QImage shown;
    whenModal([&](QWidget *modal) {
        QWidget *image = modal->findChild<QWidget *>(QStringLiteral("Image1"));
        image->setFocus();
        // From the bottom-left corner up to (10, 40): blue all round.
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(image, Qt::Key_Up);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(image, Qt::Key_Right);
        // The widget is grabbed before Cancel, while the marker is drawn, and grab coordinates
        // match picture coordinates.
        shown = image->grab().toImage();
        modal->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    picker.Execute(logo());
    QVERIFY(!shown.isNull());
    const QColor blue(0, 0, 255);
    const QPoint marker(10, 40);
    QCOMPARE(shown.pixelColor(marker), blue);
    // The pixel itself must stay blue while a point 5 pixels away on each arm must not, so the
    // cross is drawn around the pixel and leaves it uncovered.
    for (const QPoint arm : {QPoint(5, 0), QPoint(-5, 0), QPoint(0, 5), QPoint(0, -5)})
        QVERIFY2(shown.pixelColor(marker + arm) != blue, qPrintable(QStringLiteral("%1,%2").arg(arm.x()).arg(arm.y())));
}

QTEST_MAIN(TestTransparentColorDialog)
#include "tst_transparentcolordialog.moc"
