/*
 * Exercises the stampel editor window (TfrmBrandmerk) inside the main window's MDI frame. Its two
 * static rules, MarkPosition and AnchorsAfterDrop, are checked alone from tables. Everything else
 * runs on a live editor that openEditor creates from a 100 × 60 logo stampel saved to Test.bmk in
 * the stampel folder. The checks cover the example box and window state, scrolling, the stampel
 * drawn as a burn would draw it, mouse and keyboard moves with their new anchors, menus, undo and
 * the close question. The pictures are written once per run. Each test gets a fresh program folder
 * and main window, and cleanup clears every editor's modified state so closing asks nothing.
 */
#include "app/frmmain.h"
#include "burn/burnfixtures.h"
#include "burn/burnimage.h"
#include "desktop/explorerfixture.h"
#include "desktop/frmexplorer.h"
#include "desktop/modaldriver.h"
#include "editor/dragobject.h"
#include "editor/exampleview.h"
#include "editor/frmbrandmerk.h"
#include "editor/frmeigenschappen.h"
#include "model/stampelsize.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "support/burnoracle.h"
#include "support/filedialog.h"
#include "support/files.h"
#include "support/idle.h"
#include "support/pixels.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace burnfixtures;

// The editor window in the main window's frame: the example strip and the
// window's size, the placement, the stampel shown as a burn writes it, the
// drop and its new anchors, the close question.
class TestEditorWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void anchorsAfterDrop_data();
    void anchorsAfterDrop();

    void newEditorShowsTheEmptyPicture();
    void windowStateFollowsThePicture();
    void newEditorBesideAMaximizedOneIsNotMaximized();
    void samePictureTwiceKeepsOneEntryAtTheTop();
    void browseAddsToTheProgramsList();
    void unreadablePictureKeepsThePreviousExample();
    void missingPictureShowsTheEmptyPicture();
    void typedPathShowsOnEnter();
    void largePictureScrollsTheStampelIntoView();
    void stampelPastThePictureCanBeScrolledTo();

    void shownAsBurnt_data();
    void shownAsBurnt();
    void relativeSizeShownAsBurnt();
    void outlineOnlyWithoutAFrame();

    void dragToAnotherQuarterReanchors();
    void dragCountsTheScrollPosition();
    void clickWithoutMovementReanchorsInPlace();
    void edgeZonePressChangesNothing();
    void arrowKeysMoveTheStampel();

    void contextMenuOffersEditAndBurn();
    void propertiesOpenFromTheMenuAndFollowDrops();
    void wheelDoesNothing();
    void titleFollowsTheFileName();

    void undoTakesBackEachStepWhole();
    void closeQuestion_data();
    void closeQuestion();
    void unmodifiedClosesWithoutAQuestion();
    void failedSaveKeepsTheWindowOpen();
    void neverSavedStampelIsNamedInTheBrowser_data();
    void neverSavedStampelIsNamedInTheBrowser();

private:
    QString programPath(const QString &name) const { return m_folder->filePath(name); }
    QString picture(const QString &name) const { return m_pictures.filePath(name); }
    // A logo stampel of 100 × 60 (see burnfixtures), saved in the stampel
    // folder and opened in a new editor of the main window.
    TfrmBrandmerk *openEditor(TAnchors anchor = akRight | akBottom, int offset = 2, int seeThrough = 30);
    static QComboBox *exampleBox(TfrmBrandmerk *editor) { return editor->findChild<QComboBox *>("ComboBox1"); }
    static TExampleView *view(TfrmBrandmerk *editor) { return editor->findChild<TExampleView *>("ScrollBox1"); }
    static QStringList entries(TfrmBrandmerk *editor);
    // Drags the stampel by `offset`, grabbed at its middle.
    static void drag(TfrmBrandmerk *editor, QPoint offset);
    static QString statusModified(const QString &markFile);

    QTemporaryDir m_pictures;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<TfrmMain> m_main;
    QString m_markFile;
};

void TestEditorWindow::initTestCase()
{
    QVERIFY(m_pictures.isValid());
    // The example pictures live in m_pictures for the whole run, apart from the per-test program
    // folder.
    writePicture(picture(QStringLiteral("photo.png")), photo(800, 600));
    writePicture(picture(QStringLiteral("small.png")), photo(200, 150, 3));
    writePicture(picture(QStringLiteral("big.jpg")), photo(2400, 1800, 5));
    writeGrayJpeg(picture(QStringLiteral("gray.jpg")), photo(640, 480, 2));
    writePicture(picture(QStringLiteral("palette.bmp")), palettePhoto(500, 400));
    writeTruncatedJpeg(picture(QStringLiteral("damaged.jpg")), photo(400, 300));
    // Orientation 6 makes a reader turn the 640 × 480 raster upright, to 480 × 640.
    writeSidewaysJpeg(picture(QStringLiteral("sideways.jpg")), photo(640, 480, 4), 6); // upright 480 x 640
}

void TestEditorWindow::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    // The empty picture the editor shows when no example is chosen; newEditorShowsTheEmptyPicture
    // measures it at 640 × 480.
    QVERIFY(QFile::copy(QStringLiteral(STAMPELIER_SOURCE_DIR "/resources/empty.gif"), programPath("empty.gif")));
    writeFile(programPath("stampel.ini"), "[setting]\ntip=0\n");
    m_main = std::make_unique<TfrmMain>();
    // Large enough that an 800 × 600 example fits without scrolling when the editor is maximized.
    m_main->resize(1280, 960);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // Every openEditor writes to this same file, so a second editor overwrites the first one's
    // file.
    m_markFile = QDir(Files::stampelFolder()).filePath(QStringLiteral("Test.bmk"));
}

void TestEditorWindow::cleanup()
{
    // Whatever a failed test left open is discarded without a question.
    for (int i = m_main->childCount() - 1; i >= 0; --i)
        m_main->child(i)->Brandmerk()->Changed(0);
    m_main.reset();
    m_folder.reset();
}

TfrmBrandmerk *TestEditorWindow::openEditor(TAnchors anchor, int offset, int seeThrough)
{
    {
        TBrandmerk stampel;
        // The scoped stampel is written and discarded; the editor then loads its own copy from the
        // file.
        logoStampel(stampel, 100, 60, anchor, offset, seeThrough);
        stampel.SaveToFile(m_markFile);
    }
    // The editor shares the main window's settings, so changes to ExampleList made in a test reach
    // it.
    auto *editor = new TfrmBrandmerk(&m_main->settings());
    m_main->addEditorWindow(editor);
    editor->Brandmerk()->LoadFromFile(m_markFile);
    editor->ShowEditor();
    return editor;
}

QStringList TestEditorWindow::entries(TfrmBrandmerk *editor)
{
    QStringList texts;
    for (int i = 0; i < exampleBox(editor)->count(); ++i)
        texts << exampleBox(editor)->itemText(i);
    return texts;
}

void TestEditorWindow::drag(TfrmBrandmerk *editor, QPoint offset)
{
    TDragObject *control = editor->MarkControl();
    const QPoint grab = control->rect().center();
    QTest::mouseMove(control, grab);
    QTest::mousePress(control, Qt::LeftButton, {}, grab);
    QTest::mouseMove(control, grab + offset);
    // The release happens back at the grab point. The drop tests show the stampel landing where
    // the last move put it.
    QTest::mouseRelease(control, Qt::LeftButton, {}, grab);
}

QString TestEditorWindow::statusModified(const QString &markFile)
{
    // Reads the status/modified key straight from the mark file. The drop tests expect "1" there
    // as soon as an unsaved change exists.
    return IniFile(markFile).readString(QStringLiteral("status"), QStringLiteral("modified"));
}

// --- placement and anchors: the rules on their own -----------------------------

void TestEditorWindow::placement_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QList<int>>("offsets"); // left, right, top, bottom
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("raster");
    QTest::addColumn<QPoint>("expected");

    // Left 5, right 10, top 7, bottom 20 for most rows; the raster is 200 × 100.
    const QList<int> offsets{5, 10, 7, 20};
    // x = 800 − 10 − 200 = 590; Top gives y = 7.
    QTest::newRow("Right 10 on 800 with 200") << int(akRight | akTop) << offsets << QSize(800, 600) << QSize(200, 100)
                                              << QPoint(590, 7);
    // (801 − 200) / 2 = 300 and (601 − 100) / 2 = 250, with the half pixel dropped.
    QTest::newRow("Center on 801 x 601") << int(akCenter) << offsets << QSize(801, 601) << QSize(200, 100)
                                         << QPoint(300, 250);
    // x = 5; y = 600 − 20 − 100 = 480.
    QTest::newRow("Left and Bottom") << int(akLeft | akBottom) << offsets << QSize(800, 600) << QSize(200, 100)
                                     << QPoint(5, 480);
    QTest::newRow("Right wins over Left") << int(akLeft | akRight | akTop) << offsets << QSize(800, 600)
                                          << QSize(200, 100) << QPoint(590, 7);
    // Left sets x = 5 and Center sets only y, to (600 − 100) / 2 = 250.
    QTest::newRow("Center only where nothing else sets") << int(akLeft | akCenter) << offsets << QSize(800, 600)
                                                         << QSize(200, 100) << QPoint(5, 250);
    // 800 − 600 − 200 = 0 for Right, so x falls back to the left distance, 5.
    QTest::newRow("computed 0 becomes Left") << int(akRight | akTop) << QList<int>{5, 600, 7, 20} << QSize(800, 600)
                                             << QSize(200, 100) << QPoint(5, 7);
    // Centering a 200 × 100 raster on a 200 × 100 area gives (0, 0), and both fall back to left 5
    // and top 7.
    QTest::newRow("computed 0 becomes Top") << int(akCenter) << offsets << QSize(200, 100) << QSize(200, 100)
                                            << QPoint(5, 7);
    // The burn puts these at the edge; the editor at the stored distances.
    QTest::newRow("no anchors at all") << 0 << offsets << QSize(800, 600) << QSize(200, 100) << QPoint(5, 7);
    // Negative and oversized distances are not clamped: 800 − (−1) − 200 = 601, and 600 − 700 −
    // 100 = −200.
    QTest::newRow("beyond the picture") << int(akRight | akBottom) << QList<int>{5, -1, 7, 700} << QSize(800, 600)
                                        << QSize(200, 100) << QPoint(601, -200);
}

void TestEditorWindow::placement()
{
    QFETCH(int, anchor);
    QFETCH(QList<int>, offsets);
    QFETCH(QSize, area);
    QFETCH(QSize, raster);
    QFETCH(QPoint, expected);
    QCOMPARE(TfrmBrandmerk::MarkPosition(anchor, offsets[0], offsets[1], offsets[2], offsets[3], area, raster),
             expected);
}

void TestEditorWindow::anchorsAfterDrop_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QRect>("dropped");
    QTest::addColumn<QRect>("old");
    QTest::addColumn<int>("expected");

    // A 100 × 60 stampel on an 800 × 600 picture at the view's origin.
    const QRect bottomRight(698, 538, 100, 60);
    const QRect middle(350, 270, 100, 60);
    // The dropped centre is (70, 60), in the upper left quarter.
    QTest::newRow("bottom right to the upper left quarter")
        << int(akRight | akBottom) << QRect(20, 30, 100, 60) << bottomRight << int(akLeft | akTop);
    QTest::newRow("upper left back to the lower right")
        << int(akLeft | akTop) << QRect(650, 500, 100, 60) << QRect(20, 30, 100, 60) << int(akRight | akBottom);
    QTest::newRow("to the upper right quarter")
        << int(akLeft | akBottom) << QRect(600, 40, 100, 60) << QRect(20, 500, 100, 60) << int(akRight | akTop);
    // Even with no movement, the rectangle's quarter decides: (650, 70) is upper right, so Bottom
    // gives way to Top.
    QTest::newRow("unmoved, wholly in the upper right")
        << int(akRight | akBottom) << QRect(600, 40, 100, 60) << QRect(600, 40, 100, 60) << int(akRight | akTop);
    // Its centre x, 410, is right of 400 even though the left edge, 360, is not, and the result is
    // Right.
    QTest::newRow("left edge left of the middle, centre right of it")
        << int(akLeft | akTop) << QRect(360, 40, 100, 60) << QRect(20, 40, 100, 60) << int(akRight | akTop);
    QTest::newRow("Center only, straight to the right")
        << int(akCenter) << middle.translated(80, 0) << middle << int(akRight | akCenter);
    QTest::newRow("Center only, up and to the left")
        << int(akCenter) << middle.translated(-80, -10) << middle << int(akLeft | akTop);
    QTest::newRow("Center only, unmoved") << int(akCenter) << middle << middle << int(akCenter);
    QTest::newRow("Top and Center to the right: Top is not kept")
        << int(akTop | akCenter) << QRect(500, 40, 100, 60) << QRect(350, 40, 100, 60) << int(akRight | akCenter);
    QTest::newRow("Left and Center down: Left stays, Bottom joins")
        << int(akLeft | akCenter) << middle.translated(0, 50) << middle << int(akLeft | akBottom | akCenter);
    QTest::newRow("Center with both directions set stays")
        << int(akRight | akBottom | akCenter) << QRect(20, 30, 100, 60) << bottomRight
        << int(akRight | akBottom | akCenter);
}

void TestEditorWindow::anchorsAfterDrop()
{
    QFETCH(int, anchor);
    QFETCH(QRect, dropped);
    QFETCH(QRect, old);
    QFETCH(int, expected);
    // The picture area sits at the view's origin, 800 × 600.
    QCOMPARE(TfrmBrandmerk::AnchorsAfterDrop(anchor, dropped, old, QRect(0, 0, 800, 600)), expected);
}

// --- the example strip and the window --------------------------------------------

void TestEditorWindow::newEditorShowsTheEmptyPicture()
{
    // Duplicates and a missing file are listed as given; "No example" is appended last.
    m_main->settings().ExampleList = QStringList{picture("photo.png"), picture("photo.png"), QStringLiteral("/gone.jpg")};
    TfrmBrandmerk *editor = openEditor();
    QCOMPARE(entries(editor), (QStringList{picture("photo.png"), picture("photo.png"), "/gone.jpg", "No example"}));
    // Index 3 is the trailing "No example", which is chosen for a new editor.
    QCOMPARE(exampleBox(editor)->currentIndex(), 3);
    QVERIFY(editor->examplePath().isEmpty());
    QCOMPARE(QSize(editor->example().width(), editor->example().height()), QSize(640, 480));
    // The window is fitted around the empty picture: no scrolling, no gap.
    QTRY_COMPARE(view(editor)->viewport()->size(), QSize(640, 480)); // once the scroll bars are gone
    QVERIFY(!editor->subWindow()->isMaximized());
    QVERIFY(editor->MarkControl()->isVisible());
    // x = 640 − 100 − 2 = 538 and y = 480 − 60 − 2 = 418 on the empty picture.
    QCOMPARE(editor->MarkControl()->geometry(), QRect(640 - 100 - 2, 480 - 60 - 2, 100, 60));
}

void TestEditorWindow::windowStateFollowsThePicture()
{
    TfrmBrandmerk *editor = openEditor();
    QMdiSubWindow *window = editor->subWindow();
    // A picture smaller than the empty one leaves the window normal.
    editor->ShowExample(picture("small.png"));
    QVERIFY(!window->isMaximized());
    QCOMPARE(editor->example().width(), 200);

    editor->ShowExample(picture("photo.png"));
    // The 800 × 600 photo maximizes the editor's window.
    QVERIFY(window->isMaximized());

    // "No example" while maximized: back to normal, around the empty picture.
    QComboBox *box = exampleBox(editor);
    box->setCurrentIndex(box->count() - 1);
    // setCurrentIndex does not emit activated, so the user's choice is completed by emitting it by
    // hand.
    Q_EMIT box->activated(box->count() - 1);
    QVERIFY(!window->isMaximized());
    QTRY_COMPARE(view(editor)->viewport()->size(), QSize(640, 480)); // once the scroll bars are gone

    editor->ShowExample(picture("small.png"));
    QVERIFY(!window->isMaximized());
    QTRY_COMPARE(view(editor)->viewport()->size(), QSize(640, 480)); // a smaller picture leaves the size
}

void TestEditorWindow::newEditorBesideAMaximizedOneIsNotMaximized()
{
    TfrmBrandmerk *first = openEditor();
    first->ShowExample(picture("photo.png"));
    first->subWindow()->showMaximized();
    QVERIFY(first->subWindow()->isMaximized());

    TfrmBrandmerk *second = openEditor();
    QVERIFY(second->examplePath().isEmpty());
    // A new editor shows the empty picture and does not take over the first editor's maximized
    // state.
    QVERIFY(!second->subWindow()->isMaximized());
    QCOMPARE(second->subWindow()->size(), second->subWindow()->sizeHint());
}

void TestEditorWindow::samePictureTwiceKeepsOneEntryAtTheTop()
{
    m_main->settings().ExampleList = QStringList{picture("small.png")};
    TfrmBrandmerk *editor = openEditor();
    QComboBox *box = exampleBox(editor);
    // The QVERIFY inside returns only from the lambda, so a missing entry does not stop the test
    // at this point.
    const auto choose = [&](const QString &path) {
        const int entry = entries(editor).indexOf(path);
        QVERIFY(entry >= 0);
        box->setCurrentIndex(entry);
        Q_EMIT box->activated(entry);
    };
    editor->ShowExample(picture("photo.png"));
    choose(picture("small.png"));
    choose(picture("photo.png"));
    // Each picture chosen moves to the top without a second entry: photo, then small, then "No
    // example".
    QCOMPARE(entries(editor), (QStringList{picture("photo.png"), picture("small.png"), "No example"}));
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(editor->examplePath(), picture("photo.png"));
    // Only Browse changes the program's list.
    QCOMPARE(m_main->settings().ExampleList, QStringList{picture("small.png")});
}

void TestEditorWindow::browseAddsToTheProgramsList()
{
    m_main->settings().ExampleList = QStringList{picture("small.png"), picture("photo.png")};
    TfrmBrandmerk *editor = openEditor();
    TfrmBrandmerk *other = openEditor();
    const QStringList otherBefore = entries(other);
    QString title;
    // The handler picks photo.png in the file dialog opened by the Browse button, SpeedButton1.
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        chooseInFileDialog(dialog, picture("photo.png"));
    });
    editor->findChild<QAbstractButton *>("SpeedButton1")->click();
    QCOMPARE(title, QStringLiteral("Open example picture"));
    QCOMPARE(editor->examplePath(), picture("photo.png"));
    QCOMPARE(entries(editor), (QStringList{picture("photo.png"), picture("small.png"), "No example"}));
    // Browse puts the chosen picture first in the program's list.
    QCOMPARE(m_main->settings().ExampleList, (QStringList{picture("photo.png"), picture("small.png")}));
    // Another open editor keeps its own entries.
    QCOMPARE(entries(other), otherBefore);

    // A cancelled dialog changes nothing.
    whenModal([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    editor->findChild<QAbstractButton *>("SpeedButton1")->click();
    QCOMPARE(editor->examplePath(), picture("photo.png"));
}

void TestEditorWindow::unreadablePictureKeepsThePreviousExample()
{
    m_main->settings().ExampleList = QStringList{picture("damaged.jpg")};
    TfrmBrandmerk *editor = openEditor();
    editor->ShowExample(picture("small.png"));
    const QRect placed = editor->MarkControl()->geometry();
    QComboBox *box = exampleBox(editor);
    // The damaged JPEG's index is looked up and activated as a user choice.
    const int damaged = entries(editor).indexOf(picture("damaged.jpg"));
    box->setCurrentIndex(damaged);
    Q_EMIT box->activated(damaged);

    // The failed load leaves the small picture shown and selected, with the stampel where it was.
    QCOMPARE(editor->examplePath(), picture("small.png"));
    QCOMPARE(editor->example().width(), 200);
    QCOMPARE(box->currentText(), picture("small.png"));
    QCOMPARE(editor->MarkControl()->geometry(), placed);
    // The error names the file; on failure its text is printed.
    QVERIFY2(editor->exampleError().contains(QStringLiteral("damaged.jpg")), qPrintable(editor->exampleError()));
    auto *error = editor->findChild<QLabel *>("lblExampleError");
    QVERIFY(error->isVisible());

    // The next picture that can be shown clears the message.
    editor->ShowExample(picture("photo.png"));
    QVERIFY(editor->exampleError().isEmpty());
    QVERIFY(!error->isVisible());
}

void TestEditorWindow::missingPictureShowsTheEmptyPicture()
{
    m_main->settings().ExampleList = QStringList{QStringLiteral("/nowhere/gone.jpg")};
    TfrmBrandmerk *editor = openEditor();
    editor->ShowExample(picture("photo.png"));
    QComboBox *box = exampleBox(editor);
    const int gone = entries(editor).indexOf(QStringLiteral("/nowhere/gone.jpg"));
    box->setCurrentIndex(gone);
    Q_EMIT box->activated(gone);
    // Nothing is reported: the entry goes, the empty picture shows.
    QVERIFY(editor->examplePath().isEmpty());
    QCOMPARE(editor->example().width(), 640);
    QVERIFY(editor->exampleError().isEmpty());
    // The missing file's entry is removed, leaving only photo.png and "No example".
    QCOMPARE(entries(editor), (QStringList{picture("photo.png"), "No example"}));
    QCOMPARE(box->currentText(), QStringLiteral("No example"));
}

void TestEditorWindow::typedPathShowsOnEnter()
{
    TfrmBrandmerk *editor = openEditor();
    QComboBox *box = exampleBox(editor);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), picture("small.png"));
    QVERIFY(editor->examplePath().isEmpty()); // not on every key
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // Return shows the typed path and puts it first in the box.
    QCOMPARE(editor->examplePath(), picture("small.png"));
    QCOMPARE(entries(editor), (QStringList{picture("small.png"), "No example"}));
}

void TestEditorWindow::largePictureScrollsTheStampelIntoView()
{
    // Right and bottom distances of 10 on the 2400 × 1800 picture.
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 10);
    editor->ShowExample(picture("big.jpg"));
    TExampleView *v = view(editor);
    QVERIFY(v->canScrollHorizontally());
    QVERIFY(v->canScrollVertically());
    // Both scroll bars stand at their maximum, which brings the bottom right corner into view.
    QCOMPARE(v->scrollX(), v->horizontalScrollBar()->maximum());
    QCOMPARE(v->scrollY(), v->verticalScrollBar()->maximum());
    // 2400 − 100 − 10 = 2290 and 1800 − 60 − 10 = 1730 in picture coordinates.
    QCOMPARE(QPoint(editor->MarkX(), editor->MarkY()), QPoint(2400 - 100 - 10, 1800 - 60 - 10));
    // Placed in the visible part's coordinates, wholly in view.
    const QRect control = editor->MarkControl()->geometry();
    // The control's position is the picture position minus the scroll offset.
    QCOMPARE(control.topLeft(), QPoint(editor->MarkX() - v->scrollX(), editor->MarkY() - v->scrollY()));
    QVERIFY(v->viewport()->rect().contains(control));
    // The control keeps the view's horizontal scroll in its ScrollX.
    QCOMPARE(editor->MarkControl()->ScrollX, v->scrollX());
}

void TestEditorWindow::stampelPastThePictureCanBeScrolledTo()
{
    // 100 x 60 at 180 from the left and top of a 200 x 150 picture.
    TfrmBrandmerk *editor = openEditor(akLeft | akTop, 180);
    editor->ShowExample(picture("small.png"));
    // The window size only fits the 200 × 150 picture, so the stampel, reaching to (280, 240),
    // needs scrolling.
    editor->subWindow()->resize(260, 230);  // about the picture, not the stampel
    TExampleView *v = view(editor);
    // Left and Top at 180 give (180, 180), even though that lies partly outside the picture.
    QCOMPARE(QPoint(editor->MarkX(), editor->MarkY()), QPoint(180, 180));
    // The resize is laid out asynchronously, hence the waiting checks.
    QTRY_VERIFY(v->canScrollHorizontally());
    QVERIFY(v->canScrollVertically());
    v->setScrollX(v->horizontalScrollBar()->maximum());
    v->setScrollY(v->verticalScrollBar()->maximum());
    // On failure, the control's position and the viewport size are printed.
    QTRY_VERIFY2(v->viewport()->rect().contains(editor->MarkControl()->geometry()),
                 qPrintable(QStringLiteral("%1,%2 in %3x%4")
                                .arg(editor->MarkControl()->x())
                                .arg(editor->MarkControl()->y())
                                .arg(v->viewport()->width())
                                .arg(v->viewport()->height())));
}

// --- what the editor shows ----------------------------------------------------------

void TestEditorWindow::shownAsBurnt_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<int>("anchor");
    QTest::newRow("colour photo, bottom right") << QStringLiteral("photo.png") << int(akRight | akBottom);
    QTest::newRow("colour photo, centred") << QStringLiteral("photo.png") << int(akCenter);
    QTest::newRow("grayscale JPEG: gray stampel") << QStringLiteral("gray.jpg") << int(akLeft | akTop);
    QTest::newRow("palette BMP: palette colours") << QStringLiteral("palette.bmp") << int(akRight | akTop);
    // Each row pairs an example picture with an anchor; the stampel is placed 12 from the anchored
    // edges and is 40 see-through.
    QTest::newRow("photo stored on its side: upright") << QStringLiteral("sideways.jpg") << int(akRight | akBottom);
}

void TestEditorWindow::shownAsBurnt()
{
    QFETCH(QString, example);
    QFETCH(int, anchor);
    TfrmBrandmerk *editor = openEditor(anchor, 12, 40);
    editor->ShowExample(picture(example));
    QCOMPARE(editor->examplePath(), picture(example));
    if (example == QLatin1String("sideways.jpg"))
        QCOMPARE(QSize(editor->example().width(), editor->example().height()), QSize(480, 640));

    TBrandmerk stampel;
    stampel.LoadFromFile(m_markFile);
    TSBitmap burnt;
    // The real burn of the same stored stampel into the example gives the reference raster.
    BurnImage(&stampel, picture(example), burnt);
    const QPoint at = BurnPosition(stampel, QSize(burnt.width(), burnt.height()), QSize(100, 60));
    // The editor places the stampel where the burn puts it on the burnt raster's size.
    QCOMPARE(QPoint(editor->MarkX(), editor->MarkY()), at);
    TSBitmap expected(100, 60);
    // The 100 × 60 region at the burn position is copied out of the burnt picture, and the
    // control's picture must match it pixel for pixel.
    CopyBackground(burnt, at, expected);
    QVERIFY(samePixels(editor->MarkControl()->Picture(), expected));

    // Whoever renders the stampel gets it blended with the example under it.
    editor->Brandmerk()->Render();
    TSBitmap blended;
    stampel.BlendOver(editor->example(), at.x(), at.y(), blended);
    QVERIFY(samePixels(editor->Brandmerk()->Bitmap(), blended));
}

void TestEditorWindow::relativeSizeShownAsBurnt()
{
    // 100 × 60, 12 from the right and bottom edges; on the 800 × 600 example
    // at 25 % of the shorter side: 150 × 90, 18 from the edges.
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 12, 40);
    editor->Brandmerk()->SetRelativeSize(SizeOfShorterSide, 2500);
    editor->ShowExample(picture(QStringLiteral("photo.png")));
    QTRY_COMPARE(editor->MarkControl()->size(), QSize(150, 90));
    // 800 − 150 − 18 = 632 and 600 − 90 − 18 = 492.
    QCOMPARE(QPoint(editor->MarkX(), editor->MarkY()), QPoint(800 - 150 - 18, 600 - 90 - 18));

    TBrandmerk stampel;
    stampel.LoadFromFile(m_markFile);
    // The copy read from disk is given the same relative size before it is burnt.
    stampel.UseRelativeSize(SizeOfShorterSide, 2500);
    TSBitmap burnt;
    BurnImage(&stampel, picture(QStringLiteral("photo.png")), burnt);
    TSBitmap expected(150, 90);
    // (632, 492) is the position just derived for the 150 × 90 stampel.
    CopyBackground(burnt, QPoint(632, 492), expected);
    QVERIFY(samePixels(editor->MarkControl()->Picture(), expected));
}

void TestEditorWindow::outlineOnlyWithoutAFrame()
{
    TfrmBrandmerk *editor = openEditor(akLeft | akTop, 20);
    TDragObject *control = editor->MarkControl();
    // Without the focus and without a frame, the outline is drawn around the stampel's rectangle.
    control->clearFocus();
    QCOMPARE(view(editor)->outline(), QRect(20, 20, 100, 60));
    // A dotted ring one pixel outside the stampel.
    const QImage shown = view(editor)->viewport()->grab().toImage();
    int black = 0;
    // The row just above the stampel, from x 19 to 120, is 102 pixels long. A dotted ring makes
    // roughly half of them black, so the count must lie between 40 and 62.
    for (int x = 19; x <= 120; ++x)
        black += QColor(shown.pixel(x, 19)).rgb() == qRgb(0, 0, 0);
    QVERIFY2(black > 40 && black < 62, qPrintable(QString::number(black)));

    editor->Brandmerk()->SetBorder(true);
    editor->RefreshView();
    // With a frame and without the focus, no outline is drawn.
    QVERIFY(view(editor)->outline().isEmpty());
    // With the keyboard focus on the stampel the ring shows whatever the frame.
    control->setFocus();
    QCOMPARE(view(editor)->outline(), QRect(20, 20, 100, 60));
}

// --- dragging ---------------------------------------------------------------------

void TestEditorWindow::dragToAnotherQuarterReanchors()
{
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 2);
    editor->ShowExample(picture("photo.png"));
    QCOMPARE(view(editor)->scrollX(), 0);
    TDragObject *control = editor->MarkControl();
    // x = 800 − 100 − 2 = 698 and y = 600 − 60 − 2 = 538 on the unscrolled photo.
    QCOMPARE(control->pos(), QPoint(698, 538));
    QSignalSpy placed(editor, &TfrmBrandmerk::brandmerkPlaced);

    const QPoint grab = control->rect().center();
    QTest::mouseMove(control, grab);
    QTest::mousePress(control, Qt::LeftButton, {}, grab);
    // A placeholder marks the old place from the press until the drop.
    QVERIFY(editor->Placeholder());
    QCOMPARE(editor->Placeholder()->geometry(), QRect(698, 538, 100, 60));
    // A move by (−678, −508) brings the control to (20, 30).
    QTest::mouseMove(control, grab + QPoint(20 - 698, 30 - 538));
    // A refresh during the drag leaves the control where the mouse has it.
    editor->RefreshView();
    QCOMPARE(control->pos(), QPoint(20, 30));
    QCOMPARE(editor->Placeholder()->pos(), QPoint(698, 538));
    // The release point is the grab point, and the drop still takes the last move's position.
    QTest::mouseRelease(control, Qt::LeftButton, {}, grab);

    QVERIFY(!editor->Placeholder());
    TBrandmerk *stampel = editor->Brandmerk();
    QCOMPARE(stampel->Anchor(), akLeft | akTop);
    QCOMPARE(QPoint(stampel->Left(), stampel->Top()), QPoint(20, 30));
    QCOMPARE(control->pos(), QPoint(20, 30));
    QCOMPARE(stampel->Modified(), 1);
    // The mark file's status/modified key is set to 1 right after the drop, before any save.
    QCOMPARE(statusModified(m_markFile), QStringLiteral("1"));
    QCOMPARE(placed.count(), 1);

    drag(editor, QPoint(650 - 20, 500 - 30));
    QCOMPARE(stampel->Anchor(), akRight | akBottom);
    // Right = 800 − 650 − 100 = 50 and bottom = 600 − 500 − 60 = 40.
    QCOMPARE(QPoint(stampel->Right(), stampel->Bottom()), QPoint(800 - 650 - 100, 600 - 500 - 60));
    QCOMPARE(control->pos(), QPoint(650, 500));
}

void TestEditorWindow::dragCountsTheScrollPosition()
{
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 10);
    editor->ShowExample(picture("big.jpg"));
    const int scrollX = view(editor)->scrollX();
    QVERIFY(scrollX > 0);
    // From right and bottom distances of 10, a move of (−30, −40) gives 40 and 50.
    drag(editor, QPoint(-30, -40));
    TBrandmerk *stampel = editor->Brandmerk();
    QCOMPARE(stampel->Anchor(), akRight | akBottom);
    QCOMPARE(QPoint(stampel->Right(), stampel->Bottom()), QPoint(40, 50));
    // 2400 − 100 − 40 = 2260 and 1800 − 60 − 50 = 1690 in picture coordinates.
    QCOMPARE(QPoint(editor->MarkX(), editor->MarkY()), QPoint(2400 - 100 - 40, 1800 - 60 - 50));
    // The drop does not move the scroll position.
    QCOMPARE(view(editor)->scrollX(), scrollX);
}

void TestEditorWindow::clickWithoutMovementReanchorsInPlace()
{
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 2);
    editor->ShowExample(picture("photo.png"));
    // A bottom of 500 puts y at 600 − 60 − 500 = 40.
    editor->Brandmerk()->SetBottom(600 - 60 - 40); // wholly in the upper right quarter, at y 40
    editor->RefreshView();
    TDragObject *control = editor->MarkControl();
    const QPoint before = control->pos();
    QCOMPARE(before, QPoint(698, 40));
    const QPoint grab = control->rect().center();
    QTest::mouseMove(control, grab);
    // A click without movement still drops: the stampel is re-anchored to Right and Top, with
    // right 2 and top 40, and does not move.
    QTest::mouseClick(control, Qt::LeftButton, {}, grab);
    TBrandmerk *stampel = editor->Brandmerk();
    QCOMPARE(stampel->Anchor(), akRight | akTop);
    QCOMPARE(QPoint(stampel->Right(), stampel->Top()), QPoint(2, 40));
    QCOMPARE(control->pos(), before);
}

void TestEditorWindow::edgeZonePressChangesNothing()
{
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 2);
    editor->ShowExample(picture("photo.png"));
    TDragObject *control = editor->MarkControl();
    const auto pressOnTheCorner = [&] {
        // (2, 2) is in the control's corner zone, where a press starts Sizing rather than a drag;
        // the long move afterwards changes nothing.
        QTest::mouseMove(control, QPoint(2, 2));
        QTest::mousePress(control, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(control->Sizing());
        QTest::mouseMove(control, QPoint(-300, -200));
        QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(-300, -200));
    };
    pressOnTheCorner();
    QVERIFY(!editor->Placeholder());
    QCOMPARE(editor->Brandmerk()->Modified(), 0);
    // The mark file's status/modified key stays at 0.
    QCOMPARE(statusModified(m_markFile), QStringLiteral("0"));

    // After a drag, and after the stampel was moved elsewhere by its
    // settings, a press on a zone still leaves it where it is.
    drag(editor, QPoint(-100, -100));
    // A right distance of 300 set through the stampel moves the control on refresh.
    editor->Brandmerk()->SetRight(300);
    editor->RefreshView();
    const QPoint placed = control->pos();
    pressOnTheCorner();
    QCOMPARE(editor->Brandmerk()->Right(), 300);
    QCOMPARE(control->pos(), placed);
}

void TestEditorWindow::arrowKeysMoveTheStampel()
{
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 20);
    editor->ShowExample(picture("photo.png"));
    TDragObject *control = editor->MarkControl();
    // Reached with Tab from the example box, past Browse and the picture.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    exampleBox(editor)->setFocus();
    QStringList passed;
    // At most five Tab presses; the names of the widgets passed are printed if the stampel is
    // never reached.
    for (int i = 0; i < 5 && !control->hasFocus(); ++i) {
        passed << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QVERIFY2(control->hasFocus(), qPrintable(passed.join(QLatin1Char(' '))));
    // On the 800 × 600 photo with distances of 20: (680, 520).
    QCOMPARE(view(editor)->outline(), QRect(680, 520, 100, 60)); // the ring shows where the keys act
    QTest::keyClick(control, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(control, Qt::Key_Up);
    TBrandmerk *stampel = editor->Brandmerk();
    QCOMPARE(stampel->Anchor(), akRight | akBottom);
    // Shift+Left adds 10 to the right distance (20 to 30) and Up adds 1 to the bottom (20 to 21),
    // keeping the anchors.
    QCOMPARE(QPoint(stampel->Right(), stampel->Bottom()), QPoint(30, 21));
    QVERIFY(!editor->Placeholder());
}

// --- menus, wheel, title ---------------------------------------------------------------

void TestEditorWindow::contextMenuOffersEditAndBurn()
{
    TfrmBrandmerk *editor = openEditor();
    TDragObject *control = editor->MarkControl();
    const auto texts = [](QMenu *menu) {
        QStringList result;
        for (QAction *entry : menu->actions())
            result << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        return result;
    };
    QTest::mouseMove(control, QPoint(30, 30));
    // A right press opens the menu and starts no drag and no placeholder.
    QTest::mousePress(control, Qt::RightButton, {}, QPoint(30, 30));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(texts(menu), (QStringList{"&Edit", "-", "&Burn..."}));
    // The first entry is the main window's own properties action.
    QCOMPARE(menu->actions().constFirst(), m_main->propertiesAction());
    QVERIFY(!control->Dragging());
    QVERIFY(!editor->Placeholder());
    menu->close();

    // The menu key on the focused stampel.
    control->setFocus();
    // A keyboard context-menu event and Shift+F10 each open the same popup.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, control->rect().center());
    QApplication::sendEvent(control, &key);
    QVERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
    QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
}

void TestEditorWindow::propertiesOpenFromTheMenuAndFollowDrops()
{
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 2);
    editor->ShowExample(picture("photo.png"));
    TDragObject *control = editor->MarkControl();
    QVERIFY(!m_main->propertiesWindow());

    // "Edit" chosen from the stampel's menu with the keyboard.
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // Down selects the first entry, Edit, and Return opens the properties window.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    TfrmEigenschappen *properties = m_main->propertiesWindow();
    QVERIFY(properties);
    QTRY_VERIFY(properties->isVisible());
    QCOMPARE(properties->Brandmerk(), editor->Brandmerk());
    const auto shown = [properties](const char *name) { return properties->findChild<QSpinBox *>(name)->value(); };
    QCOMPARE(shown("edtRight"), 2);

    // A drop shows the new anchors and distances in the open window at once.
    drag(editor, QPoint(20 - 698, 30 - 538));
    QCOMPARE(properties->Anchors(), akLeft | akTop);
    QCOMPARE(QPoint(shown("edtLeft"), shown("edtTop")), QPoint(20, 30));

    // A closed window is not brought back by a drop.
    properties->close();
    drag(editor, QPoint(650 - 20, 500 - 30));
    QVERIFY(!properties->isVisible());
    QCOMPARE(editor->Brandmerk()->Anchor(), akRight | akBottom);
}

void TestEditorWindow::wheelDoesNothing()
{
    m_main->settings().ExampleList = QStringList{picture("small.png")};
    TfrmBrandmerk *editor = openEditor();
    editor->ShowExample(picture("big.jpg"));
    TExampleView *v = view(editor);
    const QPoint scroll(v->scrollX(), v->scrollY());
    const int entry = exampleBox(editor)->currentIndex();
    const auto turn = [](QWidget *over) {
        // An angle delta of 120 is one notch of a usual mouse wheel.
        QWheelEvent wheel(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
    };
    // The wheel is tried on the viewport, the scroll bar, the stampel and the example box; each
    // must leave the scroll position and the chosen example unchanged.
    for (QWidget *over : {static_cast<QWidget *>(v->viewport()), static_cast<QWidget *>(v->verticalScrollBar()),
                          static_cast<QWidget *>(editor->MarkControl()), static_cast<QWidget *>(exampleBox(editor))})
        turn(over);
    QCOMPARE(QPoint(v->scrollX(), v->scrollY()), scroll);
    QCOMPARE(exampleBox(editor)->currentIndex(), entry);
    QCOMPARE(editor->examplePath(), picture("big.jpg"));
}

void TestEditorWindow::titleFollowsTheFileName()
{
    TfrmBrandmerk *editor = openEditor();
    QCOMPARE(editor->windowTitle(), QStringLiteral("Stampel - Test"));
    // [*] is Qt's place holder for the modified mark in a window title.
    QCOMPARE(editor->subWindow()->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Stampel - Test"));
    // Unsaved changes are marked on the frame's title the platform's way.
    QVERIFY(!editor->subWindow()->isWindowModified());
    editor->Brandmerk()->SetLeft(40);
    QTRY_VERIFY(editor->subWindow()->isWindowModified());
    QCOMPARE(editor->subWindow()->windowTitle(), QStringLiteral("Stampel - Test[*]"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Stampel - Test"));
    // Only the last suffix is dropped, so the title keeps ".v2".
    editor->Brandmerk()->SetFileName(QStringLiteral("/stampels/Smith & Sons.v2.bmk"));
    editor->RefreshView();
    QCOMPARE(editor->windowTitle(), QStringLiteral("Stampel - Smith & Sons.v2"));
    editor->Brandmerk()->SetFileName(QString());
    editor->RefreshView();
    // Without a file name the title reads "Unknown".
    QCOMPARE(editor->windowTitle(), QStringLiteral("Stampel - Unknown"));
}

// --- closing ------------------------------------------------------------------------

// A drop sets several settings, a click in the properties window one: each is
// one step, and undo puts back all a step changed, in the editor and in the
// properties window alike.
void TestEditorWindow::undoTakesBackEachStepWhole()
{
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 2);
    const QPoint loadedAt = editor->MarkControl()->pos();
    auto *undo = m_main->findChild<QAction *>(QStringLiteral("actUndo"));
    auto *redo = m_main->findChild<QAction *>(QStringLiteral("actRedo"));
    const StampelSettings loaded = editor->Brandmerk()->Settings();

    // Without an example the stampel starts at x 640 − 100 − 2 = 538, so this drag ends at left
    // 20.
    drag(editor, QPoint(20 - 538, 0));
    QCoreApplication::processEvents();
    QCOMPARE(editor->Brandmerk()->Left(), 20);
    QVERIFY(editor->Brandmerk()->Anchor() & akLeft);
    const StampelSettings dropped = editor->Brandmerk()->Settings();
    // The drop changes both anchors and distances, yet it is one undo step.
    QCOMPARE(editor->undoStack()->count(), 1);

    m_main->findChild<QAction *>(QStringLiteral("actBrandmerkEigenschappen"))->trigger();
    TfrmEigenschappen *properties = m_main->propertiesWindow();
    auto *border = properties->findChild<QCheckBox *>(QStringLiteral("cbKader"));
    auto *bottom = properties->findChild<QSpinBox *>(QStringLiteral("edtBottom"));
    border->click();
    QVERIFY(editor->Brandmerk()->Border());
    QCoreApplication::processEvents();
    QCOMPARE(editor->undoStack()->count(), 2);
    const StampelSettings bordered = editor->Brandmerk()->Settings();
    bottom->setValue(40);
    QCoreApplication::processEvents();
    const StampelSettings moved = editor->Brandmerk()->Settings();
    QCOMPARE(editor->undoStack()->count(), 3);

    letProgramIdle();  // the menu's commands follow the stampel when idle
    undo->trigger();
    QVERIFY(editor->Brandmerk()->Settings() == bordered);
    // Undo also updates the open properties window's controls.
    QCOMPARE(bottom->value(), dropped.bottom);
    letProgramIdle();  // the menu's commands follow the stampel when idle
    undo->trigger();
    QVERIFY(editor->Brandmerk()->Settings() == dropped);
    QVERIFY(!border->isChecked());
    letProgramIdle();  // the menu's commands follow the stampel when idle
    undo->trigger();
    QVERIFY(editor->Brandmerk()->Settings() == loaded);
    // Undoing the drop puts the control back at its loaded position.
    QCOMPARE(editor->MarkControl()->pos(), loadedAt);
    QCoreApplication::processEvents();
    QVERIFY(!editor->canUndo());

    // Three redos bring back all three steps in order.
    for (int i = 0; i < 3; ++i) {
        letProgramIdle();
        redo->trigger();
    }
    QVERIFY(editor->Brandmerk()->Settings() == moved);
    QCOMPARE(bottom->value(), 40);
    QVERIFY(border->isChecked());
    // Undo brings back settings, not the saved state: still to be saved.
    QCOMPARE(editor->Brandmerk()->Modified(), 1);
}

void TestEditorWindow::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("storedLeft");
    // lock is the value expected in the mark file's status/modified key afterwards.
    QTest::addColumn<QString>("lock");
    QTest::newRow("Yes saves and closes") << int(QMessageBox::Yes) << true << 20 << "0";
    // No leaves the file's left at 2 but still resets its status key to 0.
    QTest::newRow("No forgets and releases the lock") << int(QMessageBox::No) << true << 2 << "0";
    // Cancel keeps the window, minimized, with the file's status key still at 1.
    QTest::newRow("Cancel stays, minimized") << int(QMessageBox::Cancel) << false << 2 << "1";
}

void TestEditorWindow::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, storedLeft);
    QFETCH(QString, lock);
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 2);
    QPointer<QMdiSubWindow> window = editor->subWindow();
    drag(editor, QPoint(20 - 538, 0)); // from x 538 to 20: anchored Left at 20
    QCOMPARE(editor->Brandmerk()->Left(), 20);
    QCOMPARE(statusModified(m_markFile), QStringLiteral("1"));

    QString question;
    whenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        question = box->text();
        // The fetched answer is clicked on the question box.
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    window->close();
    // The closed window is deleted later, so pending deletions are run to let the QPointer see it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(question, QStringLiteral("Stampel \"Test\" has been modified. Save changes?"));
    QCOMPARE(window.isNull(), closed);
    QCOMPARE(m_main->childCount(), closed ? 0 : 1);
    QCOMPARE(IniFile(m_markFile).readInteger(QStringLiteral("position"), QStringLiteral("left"), 0), storedLeft);
    QCOMPARE(statusModified(m_markFile), lock);
    if (!closed) {
        QVERIFY(window->isMinimized());
        QCOMPARE(editor->Brandmerk()->Modified(), 1);
        QCOMPARE(editor->Brandmerk()->Left(), 20);
    }
}

void TestEditorWindow::unmodifiedClosesWithoutAQuestion()
{
    TfrmBrandmerk *editor = openEditor();
    QPointer<QMdiSubWindow> window = editor->subWindow();
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestEditorWindow::failedSaveKeepsTheWindowOpen()
{
    TfrmBrandmerk *editor = openEditor(akRight | akBottom, 2);
    QPointer<QMdiSubWindow> window = editor->subWindow();
    drag(editor, QPoint(-10, 0));
    // The mark file is made read-only, so Yes fails to save.
    QFile::setPermissions(m_markFile, QFile::ReadOwner);
    QStringList shown;
    whenModal([&](QWidget *modal) {
        shown << static_cast<QMessageBox *>(modal)->text();
        static_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
        // Registered inside the question's handler, so the error box that follows the failed save
        // is caught too.
        whenModal([&](QWidget *error) {
            shown << static_cast<QMessageBox *>(error)->text();
            static_cast<QMessageBox *>(error)->accept();
        });
    });
    window->close();
    QCoreApplication::processEvents();
    // Write access is given back before any check can fail and return early.
    QFile::setPermissions(m_markFile, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(shown.size(), 2);
    // The error message names the mark file.
    QVERIFY2(shown[1].contains(m_markFile), qPrintable(shown[1]));
    QVERIFY(!window.isNull());
    QCOMPARE(editor->Brandmerk()->Modified(), 1);
}

void TestEditorWindow::neverSavedStampelIsNamedInTheBrowser_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("named: saved there and closed") << true;
    QTest::newRow("browser cancelled: stays, minimized") << false;
}

void TestEditorWindow::neverSavedStampelIsNamedInTheBrowser()
{
    QFETCH(bool, accept);
    auto *editor = new TfrmBrandmerk(&m_main->settings());
    m_main->addEditorWindow(editor);
    // The stampel is built in the editor and has never been saved, so it has no file name.
    logoStampel(*editor->Brandmerk(), 100, 60, akRight | akBottom);
    editor->ShowEditor();
    QPointer<QMdiSubWindow> window = editor->subWindow();
    QCOMPARE(editor->windowTitle(), QStringLiteral("Stampel - Unknown"));

    QString title, helpTopic, root;
    bool missed = false;
    // The question is answered with Yes, which opens the explorer; the explorer's handler is
    // registered first.
    explorerfixture::whenModalIs<QMessageBox>([&](QMessageBox *box) {
        explorerfixture::whenModalIs<TfrmExplorer>([&](TfrmExplorer *explorer) {
            title = explorer->windowTitle();
            helpTopic = explorer->HelpTopic;
            root = explorer->RootFolder();
            if (!accept) {
                explorer->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                return;
            }
            // Edit2 takes the name, and the stampel is saved as Named.bmk in the stampel folder.
            explorer->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("Named"));
            explorer->findChild<QPushButton *>(QStringLiteral("btnAction"))->click();
        }, &missed);
        box->button(QMessageBox::Yes)->click();
    }, &missed);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!missed);
    QCOMPARE(title, QStringLiteral("Save stampel"));
    QCOMPARE(helpTopic, QStringLiteral("04"));
    // The explorer is rooted in the stampel folder.
    QCOMPARE(root, Files::withSeparator(Files::stampelFolder()));

    const QString named = QDir(Files::stampelFolder()).filePath(QStringLiteral("Named.bmk"));
    QCOMPARE(window.isNull(), accept);
    QCOMPARE(QFileInfo::exists(named), accept);
    if (accept) {
        TBrandmerk stored;
        stored.LoadFromFile(named);
        QCOMPARE(stored.Width(), 100);
        // The new file is saved with its status key at 0.
        QCOMPARE(statusModified(named), QStringLiteral("0"));
    } else {
        QVERIFY(window->isMinimized());
        QCOMPARE(editor->Brandmerk()->Modified(), 1);
        // Cancelling the explorer keeps the window, minimized and still unnamed.
        QVERIFY(editor->Brandmerk()->FileName().isEmpty());
    }
}

QTEST_MAIN(TestEditorWindow)
#include "tst_frmbrandmerk.moc"
