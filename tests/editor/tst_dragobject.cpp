/*
 * Tests TDragObject on a shown grey parent. HandleAt numbers the zones clockwise from the top-left
 * corner, 0 to 7 around the edges, with 8 for the body, and the cursor follows the zone under the
 * mouse. A left press on an edge zone sets Sizing and moves nothing, while a press on the body
 * drags the control and keeps the grabbed point under the mouse. DistLeft, DistTop, DistRight and
 * DistBottom measure the control against ImageWidth and ImageHeight with ScrollX and ScrollY
 * added. Further tests cover the order of the press and release signals, what is painted during a
 * drag, the transparent colour, the right button and arrow-key drags.
 */
#include "editor/dragobject.h"
#include "model/tsbitmap.h"

#include <QSignalSpy>
#include <QTest>

// The stampel control on its own: its zones and cursors, dragging and
// sizing, the distances it shows, and the order in which its owner hears of
// presses and releases.
class TestDragObject : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void zones_data();
    void zones();
    void cursorFollowsTheZones();
    void pressOnAZoneSizesAndMovesNothing();
    void dragKeepsTheGrabbedPointUnderTheMouse();
    void distances_data();
    void distances();
    void ownerHearsPressBeforeAndReleaseAfter();
    void dragShowsFrameAndLabelsInsteadOfThePicture();
    void transparentColourIsLeftOut();
    void rightButtonOnlyTellsTheOwner();
    void arrowKeysDragByOneOrTen();

private:
    // A 100 × 40 control at (50, 40) on a shown 400 × 300 parent, over an
    // example of the same size.
    TDragObject *makeControl();

    // Owns the parent and, through it, every control that makeControl creates. init recreates it
    // and cleanup destroys it, so each test starts with no controls.
    std::unique_ptr<QWidget> m_parent;
};

namespace {

// Sets every pixel to one colour, so that any pixel that is not red after painting shows that the
// picture was not drawn there.
TSBitmap filled(int width, int height, TColor color)
{
    TSBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, color);
    return bitmap;
}

// TColor keeps red in its low byte, which is why the grabbed pixels compare against qRgb(255, 0,
// 0).
constexpr TColor kRed = 0x000000FF;

} // namespace

void TestDragObject::init()
{
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(400, 300);
    m_parent->setAutoFillBackground(true);
    QPalette gray = m_parent->palette();
    // The grey lets the tests tell the parent showing through, (128, 128, 128), from the picture
    // and the white labels.
    gray.setColor(QPalette::Window, QColor(128, 128, 128));
    m_parent->setPalette(gray);
    m_parent->show();
    // Grabbing the control and sending it mouse events both need a window that is actually
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
}

void TestDragObject::cleanup()
{
    m_parent.reset();
}

TDragObject *TestDragObject::makeControl()
{
    auto *control = new TDragObject(m_parent.get());
    control->setGeometry(50, 40, 100, 40);
    control->setPicture(filled(100, 40, kRed));
    // These picture sizes give the far distances: unmoved, DistRight is 400 - 50 - 100 = 250 and
    // DistBottom is 300 - 40 - 40 = 220.
    control->ImageWidth = 400;
    control->ImageHeight = 300;
    control->show();
    return control;
}

// A corner zone spans six pixels from its edge: (5, 5) still belongs to zone 0 and (6, 6) is body,
// and on a width of 100 the top-right corner starts at x = 95. The middle zones sit around half
// the width or height, rounded down on odd sizes (103 gives 51, 41 gives 20).
void TestDragObject::zones_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("zone");
    const QSize size(100, 40);
    QTest::newRow("top left corner") << size << QPoint(0, 0) << 0;
    QTest::newRow("top left, last pixel") << size << QPoint(5, 5) << 0;
    QTest::newRow("just past the top left") << size << QPoint(6, 6) << 8;
    QTest::newRow("middle of the top") << size << QPoint(48, 0) << 1;
    QTest::newRow("top right corner") << size << QPoint(99, 0) << 2;
    QTest::newRow("top right starts 5 in") << size << QPoint(95, 5) << 2;
    QTest::newRow("four in from the right is no corner") << size << QPoint(94, 0) << 8;
    QTest::newRow("middle of the right") << size << QPoint(96, 18) << 3;
    // The point at the size itself, one past the last pixel, still counts as the bottom-right
    // corner.
    QTest::newRow("bottom right corner") << size << QPoint(100, 40) << 4;
    QTest::newRow("middle of the bottom") << size << QPoint(53, 35) << 5;
    QTest::newRow("bottom left corner") << size << QPoint(0, 39) << 6;
    QTest::newRow("middle of the left") << size << QPoint(3, 23) << 7;
    QTest::newRow("body") << size << QPoint(30, 20) << 8;
    QTest::newRow("odd width: half rounds down") << QSize(103, 41) << QPoint(49, 0) << 1;
    QTest::newRow("odd height: half rounds down") << QSize(103, 41) << QPoint(0, 18) << 7;
    // On a control too small for separate zones the first one tested wins.
    QTest::newRow("overlap: 0 before 1 and 2") << QSize(8, 8) << QPoint(4, 2) << 0;
    QTest::newRow("overlap: 1 before 7") << QSize(8, 8) << QPoint(6, 2) << 1;
}

void TestDragObject::zones()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, point);
    QFETCH(int, zone);
    TDragObject control;
    control.resize(size);
    // HandleAt depends only on the control's size, so this control needs no parent or picture.
    QCOMPARE(control.HandleAt(point.x(), point.y()), zone);
}

void TestDragObject::cursorFollowsTheZones()
{
    TDragObject *control = makeControl();
    // Before any move the body cursor is shown.
    QCOMPARE(control->cursor().shape(), Qt::PointingHandCursor);
    // The path visits the zones clockwise from the top-left corner and ends on the body. The
    // top-left and bottom-right corners share the forward diagonal cursor, and the other two
    // corners share the back diagonal.
    const struct { QPoint at; Qt::CursorShape shape; } path[] = {
        {{2, 2}, Qt::SizeFDiagCursor},   {{50, 1}, Qt::SizeVerCursor},   {{97, 2}, Qt::SizeBDiagCursor},
        {{97, 20}, Qt::SizeHorCursor},   {{97, 37}, Qt::SizeFDiagCursor}, {{50, 37}, Qt::SizeVerCursor},
        {{2, 37}, Qt::SizeBDiagCursor},  {{2, 20}, Qt::SizeHorCursor},    {{50, 20}, Qt::PointingHandCursor},
    };
    for (const auto &step : path) {
        QTest::mouseMove(control, step.at);
        QCOMPARE(control->cursor().shape(), step.shape);
    }
}

void TestDragObject::pressOnAZoneSizesAndMovesNothing()
{
    TDragObject *control = makeControl();
    QTest::mouseMove(control, QPoint(2, 2));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(control->Sizing());
    QVERIFY(!control->Dragging());
    QTest::mouseMove(control, QPoint(40, 30));
    // Sizing changes no geometry here; the move only shows that the cursor stays fixed.
    QCOMPARE(control->geometry(), QRect(50, 40, 100, 40));
    QCOMPARE(control->cursor().shape(), Qt::SizeFDiagCursor); // stays as at the press
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(40, 30));
    QVERIFY(!control->Sizing());
    QCOMPARE(control->geometry(), QRect(50, 40, 100, 40));
    // A press on a zone sets none of the distances, so their OR is zero.
    QCOMPARE(control->DistLeft() | control->DistRight() | control->DistTop() | control->DistBottom(), 0);
}

void TestDragObject::dragKeepsTheGrabbedPointUnderTheMouse()
{
    TDragObject *control = makeControl();
    QTest::mouseMove(control, QPoint(30, 20));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(30, 20));
    QVERIFY(control->Dragging());
    // Each move comes in the control's coordinates as it then stands.
    QTest::mouseMove(control, QPoint(40, 15));
    // The grab was at (30, 20) and the move goes to (40, 15), an offset of (+10, -5), so (50, 40)
    // becomes (60, 35).
    QCOMPARE(control->pos(), QPoint(60, 35));
    // This point lies in the coordinates of the control at (60, 35). It is (-200, +7) from the
    // grab, which puts the control at (-140, 42), and neither the parent nor the picture clamps
    // it.
    QTest::mouseMove(control, QPoint(30 - 200, 20 + 7));
    QCOMPARE(control->pos(), QPoint(-140, 42)); // beyond the picture's left edge
    QCOMPARE(control->DistLeft(), -140);
    QCOMPARE(control->size(), QSize(100, 40));
    // Released at the grab point, so the release itself moves nothing.
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(30, 20));
    QVERIFY(!control->Dragging());
}

void TestDragObject::distances_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QList<int>>("expected"); // left, top, right, bottom

    // At (50, 40), 100 × 40, on 400 × 300.
    QTest::newRow("unmoved") << QPoint(0, 0) << QPoint(0, 0) << QList<int>{50, 40, 250, 220};
    // Each distance is the control's position plus the scroll, and the far ones are the picture
    // size minus that and the control's size.
    QTest::newRow("10 to the right") << QPoint(10, 0) << QPoint(0, 0) << QList<int>{60, 40, 240, 220};
    // Left is 50 + 30 = 80 and top is 40 + 5 = 45, so right is 400 - 80 - 100 = 220 and bottom is
    // 300 - 45 - 40 = 215.
    QTest::newRow("scrolled view") << QPoint(0, 0) << QPoint(30, 5) << QList<int>{80, 45, 220, 215};
    // Distances may go negative: left is -20, so right is 400 + 20 - 100 = 320.
    QTest::newRow("past left and top") << QPoint(-70, -45) << QPoint(0, 0) << QList<int>{-20, -5, 320, 265};
    // Left is 50 + 260 = 310, so right is 400 - 310 - 100 = -10.
    QTest::newRow("past right and bottom") << QPoint(260, 230) << QPoint(0, 0) << QList<int>{310, 270, -10, -10};
}

void TestDragObject::distances()
{
    QFETCH(QPoint, move);
    QFETCH(QPoint, scroll);
    QFETCH(QList<int>, expected);
    TDragObject *control = makeControl();
    control->ScrollX = scroll.x();
    control->ScrollY = scroll.y();
    const QPoint grab(50, 20);
    QTest::mouseMove(control, grab);
    QTest::mousePress(control, Qt::LeftButton, {}, grab);
    // For the unmoved rows no move is sent, so the distances come from the press alone.
    if (!move.isNull())
        QTest::mouseMove(control, grab + move);
    // Read while the button is still down.
    const QList<int> shown{control->DistLeft(), control->DistTop(), control->DistRight(), control->DistBottom()};
    QTest::mouseRelease(control, Qt::LeftButton, {}, grab);
    QCOMPARE(shown, expected);
    // The owner reads them after the release.
    QCOMPARE(control->DistLeft(), expected[0]);
}

void TestDragObject::ownerHearsPressBeforeAndReleaseAfter()
{
    TDragObject *control = makeControl();
    QStringList heard;
    // The handler records Dragging at the moment of the signal. A value of 0 at the press shows
    // that the owner hears it before the drag begins.
    connect(control, &TDragObject::mousePressed, this, [&](TDragObject *sender, Qt::MouseButton button, QPoint at) {
        heard << QStringLiteral("press %1 at %2,%3 dragging %4")
                     .arg(button).arg(at.x()).arg(at.y()).arg(sender->Dragging());
    });
    // Dragging is 0 here too, so the release is told after the drag has ended, with DistLeft
    // already at 50 + 5 = 55.
    connect(control, &TDragObject::mouseReleased, this, [&](TDragObject *sender, Qt::MouseButton button, QPoint) {
        heard << QStringLiteral("release %1 dragging %2 left %3").arg(button).arg(sender->Dragging()).arg(sender->DistLeft());
    });
    QTest::mouseMove(control, QPoint(30, 20));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseMove(control, QPoint(35, 20));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(30, 20));
    // Qt::LeftButton prints as 1.
    QCOMPARE(heard, (QStringList{QStringLiteral("press 1 at 30,20 dragging 0"),
                                 QStringLiteral("release 1 dragging 0 left 55")}));
}

void TestDragObject::dragShowsFrameAndLabelsInsteadOfThePicture()
{
    TDragObject *control = makeControl();
    // Converted to RGB32 so that pixels compare against qRgb values regardless of alpha.
    const auto look = [control] { return control->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QCOMPARE(look().pixel(0, 0), qRgb(255, 0, 0));

    QTest::mouseMove(control, QPoint(50, 20));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(50, 20));
    const QImage dragging = look();
    // The outermost ring is the black frame; inside, the parent shows
    // through, except where the four white labels stand.
    QCOMPARE(dragging.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(dragging.pixel(99, 39), qRgb(0, 0, 0));
    // This point lies inside the frame but outside every label, so the parent's grey shows there.
    QCOMPARE(dragging.pixel(25, 8), qRgb(128, 128, 128));
    int red = 0, white = 0;
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 99; ++x) {
            // The comparisons add as 0 or 1.
            red += dragging.pixel(x, y) == qRgb(255, 0, 0);
            white += dragging.pixel(x, y) == qRgb(255, 255, 255);
        }
    QCOMPARE(red, 0);
    // Only a lower bound, because the number of label pixels depends on how their text is
    // rendered.
    QVERIFY2(white > 40, qPrintable(QString::number(white)));
    // The left label's box begins one pixel left of its text at x = 2.
    const int middle = 20;
    QCOMPARE(dragging.pixel(1, middle), qRgb(0, 0, 0));

    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(50, 20));
    // After the release the picture is painted again.
    QCOMPARE(look().pixel(50, 20), qRgb(255, 0, 0));
}

void TestDragObject::transparentColourIsLeftOut()
{
    TDragObject *control = makeControl();
    TSBitmap picture = filled(100, 40, kRed);
    for (int x = 0; x < 100; ++x)
        picture.setPixel(x, 0, 0x00FFFFFF);
    picture.setTransparentColor(0x00FFFFFF);
    picture.setTransparent(true);
    control->setPicture(picture);
    const QImage shown = control->grab().toImage();
    // QColor(...).rgb() drops alpha, so the transparent row must show the parent's grey.
    QCOMPARE(QColor(shown.pixel(10, 0)).rgb(), qRgb(128, 128, 128));
    QCOMPARE(QColor(shown.pixel(10, 1)).rgb(), qRgb(255, 0, 0));
}

void TestDragObject::rightButtonOnlyTellsTheOwner()
{
    TDragObject *control = makeControl();
    QSignalSpy pressed(control, &TDragObject::mousePressed);
    QSignalSpy released(control, &TDragObject::mouseReleased);
    QTest::mouseMove(control, QPoint(30, 20));
    QTest::mousePress(control, Qt::RightButton, {}, QPoint(30, 20));
    // A right press neither drags nor sizes, so the move after it leaves the position alone.
    QVERIFY(!control->Dragging());
    QVERIFY(!control->Sizing());
    QTest::mouseMove(control, QPoint(60, 25));
    QCOMPARE(control->pos(), QPoint(50, 40));
    QTest::mouseRelease(control, Qt::RightButton, {}, QPoint(60, 25));
    QCOMPARE(pressed.count(), 1);
    // The button is the signal's second argument.
    QCOMPARE(pressed.first().at(1).value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(released.count(), 1);
}

void TestDragObject::arrowKeysDragByOneOrTen()
{
    TDragObject *control = makeControl();
    control->setFocus();
    QSignalSpy pressed(control, &TDragObject::mousePressed);
    QSignalSpy released(control, &TDragObject::mouseReleased);

    // An arrow key press starts a drag and moves one pixel; with Shift it moves ten.
    QTest::keyPress(control, Qt::Key_Right);
    QVERIFY(control->Dragging());
    QCOMPARE(control->pos(), QPoint(51, 40));
    QTest::keyPress(control, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(control->pos(), QPoint(51, 50));
    // DistTop follows during a key drag: y 50 plus ScrollY 0.
    QCOMPARE(control->DistTop(), 50);
    QCOMPARE(released.count(), 0);
    // The key release ends the drag, so the whole key sequence yields one press and one release
    // for the owner.
    QTest::keyRelease(control, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(!control->Dragging());
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(control->DistLeft(), 51);
}

QTEST_MAIN(TestDragObject)
#include "tst_dragobject.moc"
