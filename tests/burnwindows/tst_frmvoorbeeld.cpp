/*
 * Checks the two static helpers of TfrmVoorbeeld on plain sizes, then a real preview window.
 * fitSize shrinks a picture in steps until it fits, centredPosition places the result, and the
 * window uses both while its fit button is checked. The view mode is shown by two checkable tool
 * buttons and read back through viewMode and viewGeometry. instance() hands out one window that
 * outlives the burn window asking for it and keeps its mode from one picture to the next.
 */
#include "burnwindows/frmvoorbeeld.h"
#include "model/tsbitmap.h"

#include <QDialog>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

// The preview window: how a picture is fitted and centred, the two view
// buttons, and the view mode kept from one picture to the next.

class TestVoorbeeld : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fitSize_data();
    void fitSize();
    void centredPosition_data();
    void centredPosition();
    void viewButtonsSizeTheView();
    void oneWindowKeepsItsMode();
};

void TestVoorbeeld::fitSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("fitted");
    // The last column is the number of shrink steps that fitSize reports through its third
    // argument.
    QTest::addColumn<int>("steps");
    // 499.84 × 399.87 after 69 steps of 0.99, truncated.
    QTest::newRow("1000 x 800 in 630 x 430") << QSize(1000, 800) << QSize(630, 430) << QSize(499, 399) << 69;
    QTest::newRow("smaller: not enlarged") << QSize(300, 200) << QSize(630, 430) << QSize(300, 200) << 0;
    // These two rows show the picture must fit within 30 pixels less than the area each way: 600
    // needs no step, while 601 needs one, giving 594.99 and 99, truncated to 594 x 99.
    QTest::newRow("exactly at the limits") << QSize(600, 400) << QSize(630, 430) << QSize(600, 400) << 0;
    QTest::newRow("one pixel over") << QSize(601, 100) << QSize(630, 430) << QSize(594, 99) << 1;
    // 1000 × 0.99^91 ≈ 400.7 is still over 400, but 1000 × 0.99^92 ≈ 396.7 is not, so 92 steps
    // give 39 x 396.
    QTest::newRow("tall") << QSize(100, 1000) << QSize(630, 430) << QSize(39, 396) << 92;
    // No room at all: the picture shrinks to nothing and the loop ends.
    QTest::newRow("area of 20 x 20") << QSize(50, 50) << QSize(20, 20) << QSize(0, 0) << 390;
}

void TestVoorbeeld::fitSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(QSize, fitted);
    QFETCH(int, steps);
    // Starting at -1 shows that the step count is written even when no step is taken.
    int taken = -1;
    QCOMPARE(TfrmVoorbeeld::fitSize(picture, area, &taken), fitted);
    QCOMPARE(taken, steps);
}

void TestVoorbeeld::centredPosition_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QPoint>("position");
    // The view goes at half the spare room, rounded up: (630 - 499) / 2 = 65.5 gives 66, and (430
    // - 399) / 2 = 15.5 gives 16.
    QTest::newRow("fitted") << QSize(499, 399) << QSize(630, 430) << QPoint(66, 16);
    QTest::newRow("odd halves") << QSize(101, 51) << QSize(201, 101) << QPoint(50, 25);
    // A view larger than the area goes at the top left rather than at a negative position.
    QTest::newRow("larger: top left") << QSize(1000, 800) << QSize(630, 430) << QPoint(0, 0);
    QTest::newRow("as wide as the area") << QSize(630, 429) << QSize(630, 430) << QPoint(0, 1);
    QTest::newRow("one pixel narrower") << QSize(628, 428) << QSize(630, 430) << QPoint(1, 1);
}

void TestVoorbeeld::centredPosition()
{
    QFETCH(QSize, view);
    QFETCH(QSize, area);
    QFETCH(QPoint, position);
    QCOMPARE(TfrmVoorbeeld::centredPosition(view, area), position);
}

void TestVoorbeeld::viewButtonsSizeTheView()
{
    TfrmVoorbeeld window;
    TSBitmap picture(1000, 800);
    window.ShowPicture(picture);
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Example"));
    auto *fit = window.findChild<QToolButton *>(QStringLiteral("btnFit"));
    auto *original = window.findChild<QToolButton *>(QStringLiteral("btnOriginal"));
    QCOMPARE(fit->accessibleName(), QStringLiteral("Fit to screen"));
    QCOMPARE(original->accessibleName(), QStringLiteral("Original size"));
    QVERIFY(original->isChecked());
    // The window opens in original size mode, so the view takes the picture's own size.
    QCOMPARE(window.viewGeometry().size(), QSize(1000, 800));

    // A window whose scroll area leaves 630 × 430 for the view.
    window.showNormal();
    const QSize area = window.areaSize();
    // The window grows by what the scroll area lacks, so the area becomes exactly 630 x 430; QTRY
    // waits for the resize to arrive.
    window.resize(window.size() + QSize(630, 430) - area);
    QTRY_COMPARE(window.areaSize(), QSize(630, 430));
    QTest::mouseClick(fit, Qt::LeftButton);
    QVERIFY(fit->isChecked());
    QCOMPARE(window.viewMode(), int(TfrmVoorbeeld::FitToWindow));
    // This matches the fitted rows above: 499 x 399 placed at 66, 16.
    QCOMPARE(window.viewGeometry(), QRect(66, 16, 499, 399));

    // Resizing only re-centres.
    window.resize(window.size() + QSize(100, 0));
    // With 100 more pixels, (730 - 499) / 2 = 115.5 gives 116, and the size stays 499 x 399.
    QTRY_COMPARE(window.viewGeometry(), QRect(116, 16, 499, 399));

    QTest::mouseClick(original, Qt::LeftButton);
    QCOMPARE(window.viewGeometry(), QRect(0, 0, 1000, 800));

    // A screen reader toggles the button rather than clicking it.
    fit->toggle();
    QCOMPARE(window.viewMode(), int(TfrmVoorbeeld::FitToWindow));
    QCOMPARE(window.viewGeometry().size(), QSize(499, 399));
}

void TestVoorbeeld::oneWindowKeepsItsMode()
{
    // Asked for by a burn window of the main window: it outlives the burn
    // window.
    QWidget mainWindow;
    // Deleting the dialog that asked for the window does not delete the window: a second dialog of
    // the same main window gets the same one back.
    auto *burnWindow = new QDialog(&mainWindow);
    TfrmVoorbeeld *window = TfrmVoorbeeld::instance(burnWindow);
    delete burnWindow;
    QCOMPARE(TfrmVoorbeeld::instance(new QDialog(&mainWindow)), window);
    window->ShowPicture(TSBitmap(40, 30));
    // The mode is set while a small picture is shown, and then the window is closed with its Close
    // button.
    window->SetViewMode(TfrmVoorbeeld::FitToWindow);
    window->findChild<QWidget *>(QStringLiteral("btnClose"))->setFocus();
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QVERIFY(!window->isVisible());

    // The next picture opens in the mode the user left.
    window->ShowPicture(TSBitmap(4000, 3000));
    QVERIFY(window->isVisible());
    QCOMPARE(window->viewMode(), int(TfrmVoorbeeld::FitToWindow));
    QVERIFY(window->findChild<QToolButton *>(QStringLiteral("btnFit"))->isChecked());
    // Fit mode applies to the new picture at the current area size.
    QCOMPARE(window->viewGeometry().size(), TfrmVoorbeeld::fitSize(QSize(4000, 3000), window->areaSize()));
}

QTEST_MAIN(TestVoorbeeld)
#include "tst_frmvoorbeeld.moc"
