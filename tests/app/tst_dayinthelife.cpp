/*
 * Walks one user session through the real windows in a fixed order. A stampel is created in the
 * text wizard and dragged on a user photo, its font and see-through are changed in the properties
 * window, and it is saved. It is then burnt into three photos as JPEG, and after the main window
 * is destroyed and built again, it is reopened from the Reopen menu. Each step reads state the
 * earlier ones left behind: the active editor, the mark file in the stampel folder, m_photos and
 * the drop point m_movedTo. aDayWithStampelier therefore stops at the first failing step.
 * whenModalIs registers handlers before the action that raises a window, and each handler sets a
 * shared missed flag if its window never comes.
 */
#include "app/frmmain.h"
#include "burn/burnimage.h"
#include "burnwindows/frmbranden.h"
#include "burnwindows/frmbrandwizard.h"
#include "burnwindows/frmformaatdialog.h"
#include "desktop/editorwindow.h"
#include "desktop/explorerfixture.h"
#include "desktop/frmexplorer.h"
#include "editor/dragobject.h"
#include "editor/frmbrandmerk.h"
#include "editor/frmeigenschappen.h"
#include "editor/frmfontdialog.h"
#include "editor/frmwizard.h"
#include "mainwindowtest.h"
#include "model/brandmerk.h"
#include "model/imagefiles.h"
#include "model/tsbitmap.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "support/files.h"
#include "support/idle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>

using explorerfixture::whenModalIs;

// A user's day with the program, through its real windows from start to end:
// a text stampel made with the wizard, moved in the editor, given another
// font and some see-through in the properties, saved, burnt into three photos
// as JPEG, and opened again from Stampel > Reopen after a restart.
class TestDayInTheLife : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aDayWithStampelier();

private:
    // Paths inside the per-test program folder held by m_folder.
    QString path(const QString &name) const { return m_folder->filePath(name); }
    QString markFile() const
    {
        // The wizard saves the new stampel under its typed name, "Credit line", in the stampel
        // folder.
        return Files::withSeparator(Files::stampelFolder()) + QStringLiteral("Credit line.bmk");
    }
    void makeWindow();
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QLatin1String(name)); }
    template <class T>
    static T *control(QWidget *window, const char *name)
    {
        // A missing control ends the run with qFatal instead of returning null, so handlers that
        // run inside modal loops never dereference a null pointer.
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s in %s", name, window->metaObject()->className());
        return found;
    }
    // Lets the program be idle once, as it is between the user's actions.
    static void idle() { letProgramIdle(); }

    void createWithTheWizard();
    void moveInTheEditor();
    void changeFontAndSeeThrough();
    void save();
    void burnThreePhotos();
    void reopenAfterARestart();

    // Destroyed after m_window in cleanup, so the window never outlives the folder it reads.
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<TfrmMain> m_window;
    QStringList m_photos;
    // Set where the drag drops the stampel; checked again after the restart.
    QPoint m_movedTo;
};

namespace {

// A photo-like picture: a gradient with a pattern, different for each seed.
QImage photo(int width, int height, int seed)
{
    // Each pixel takes its red from x and its green from y, both shifted by the seed. Its blue
    // alternates between 90 and 150 in 16-pixel squares. For seed 1, pixel (0, 0) is (40, 70, 90)
    // and pixel (16, 0) has a blue of 150.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 255 / width + seed * 40) % 256, (y * 255 / height + seed * 70) % 256,
                                      ((x / 16 + y / 16) % 2) * 60 + 90));
    return image;
}

// Mean absolute difference of the colour channels of two rasters over `area`.
double meanDifference(const TSBitmap &a, const QImage &b, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The TColor is read with red in its lowest byte, green next and blue third, and
            // compared with the QRgb channels read through qRed, qGreen and qBlue.
            const TColor c = a.pixel(x, y);
            const QRgb d = b.pixel(x, y);
            sum += std::abs(int(c & 0xFF) - qRed(d)) + std::abs(int((c >> 8) & 0xFF) - qGreen(d))
                   + std::abs(int((c >> 16) & 0xFF) - qBlue(d));
        }
    }
    // Averaged over three channels per pixel. A 300 × 200 area divides the sum by 180000.
    return sum / (3.0 * area.width() * area.height());
}

} // namespace

void TestDayInTheLife::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    // The empty picture file copied next to stampel.ini.
    QVERIFY(QFile::copy(QStringLiteral(STAMPELIER_SOURCE_DIR "/resources/empty.gif"), path("empty.gif")));
    QVERIFY(QDir().mkpath(path(QStringLiteral("photos"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("marked"))));
    m_photos.clear();
    for (int i = 1; i <= 3; ++i) {
        m_photos << path(QStringLiteral("photos/holiday %1.png").arg(i));
        // Three 640 × 480 PNGs with seeds 1 to 3; the burn checks later rebuild each one from its
        // seed.
        QVERIFY(photo(640, 480, i).save(m_photos.last()));
    }
    // The first photo is the editor's example, as the user chose it before.
    writeFile(path(QStringLiteral("stampel.ini")),
              "[setting]\ntip=0\n[examplefile]\nfile1=" + m_photos.first().toUtf8() + "\n[burning]\ndestination="
                  + path(QStringLiteral("marked")).toUtf8() + "\n");
}

void TestDayInTheLife::cleanup()
{
    if (m_window) {
        // Every open stampel is marked unmodified, so destroying the window raises no save
        // question, whatever step failed.
        for (int i = m_window->childCount() - 1; i >= 0; --i)
            m_window->child(i)->Brandmerk()->Changed(0);
    }
    m_window.reset();
    m_folder.reset();
}

void TestDayInTheLife::makeWindow()
{
    // 1200 × 900 leaves room for the editor to show the whole 640 × 480 photo.
    QVERIFY(showMainWindow(m_window, QSize(1200, 900)));
}

void TestDayInTheLife::aDayWithStampelier()
{
    makeWindow();
    createWithTheWizard();
    // A QVERIFY or QCOMPARE failing inside a step only returns from that step, so each step's
    // outcome is checked here before the next one runs on missing state.
    if (QTest::currentTestFailed())
        return;
    moveInTheEditor();
    if (QTest::currentTestFailed())
        return;
    changeFontAndSeeThrough();
    if (QTest::currentTestFailed())
        return;
    save();
    if (QTest::currentTestFailed())
        return;
    burnThreePhotos();
    if (QTest::currentTestFailed())
        return;
    reopenAfterARestart();
}

void TestDayInTheLife::createWithTheWizard()
{
    bool missed = false;
    // The handler runs once the wizard is the modal window; missed is set if it never comes.
    whenModalIs<TfrmWizard>(
        [&](TfrmWizard *wizard) {
            auto *next = control<QAbstractButton>(wizard, "btnNext");
            QTest::keyClicks(control<QLineEdit>(wizard, "edtNewPictureName"), QStringLiteral("Credit line"));
            // Return acts as Next, so two presses move the wizard past the kind page (Text chosen)
            // to the text page.
            QTest::keyClick(wizard, Qt::Key_Return);  // to the kind, Text chosen
            QTest::keyClick(wizard, Qt::Key_Return);  // to the text
            auto *memo = control<QPlainTextEdit>(wizard, "Memo1");
            QTest::keyClicks(memo, QStringLiteral("Photo: A. Tester"));
            control<QSpinBox>(wizard, "edtWidth")->setValue(240);
            control<QSpinBox>(wizard, "edtHeight")->setValue(50);
            // The wizard takes up the typed size and text once the program has been idle.
            idle();
            next->click();  // to the last page
            // Registered before the click that opens the explorer. btnAction accepts the proposed
            // save folder.
            whenModalIs<TfrmExplorer>(
                [&](TfrmExplorer *explorer) { control<QAbstractButton>(explorer, "btnAction")->click(); }, &missed);
            idle();
            next->click();  // "Save as"
        },
        &missed);
    // Runs the whole wizard, including the nested explorer, before returning.
    action("actNewBrandmerk")->trigger();
    QVERIFY(!missed);

    auto *editor = qobject_cast<TfrmBrandmerk *>(m_window->activeEditor());
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Stampel - Credit line"));
    TBrandmerk *stampel = editor->Brandmerk();
    // The file name is checked against the stampel folder itself.
    QCOMPARE(stampel->FileName(), markFile());
    QCOMPARE(stampel->Tekst(), QStringLiteral("Photo: A. Tester"));
    QCOMPARE(QSize(stampel->Width(), stampel->Height()), QSize(240, 50));
    // The wizard saved the stampel, so nothing is left to save.
    QCOMPARE(stampel->Modified(), 0);
    QVERIFY(QFileInfo(markFile()).isFile());
}

void TestDayInTheLife::moveInTheEditor()
{
    auto *editor = qobject_cast<TfrmBrandmerk *>(m_window->activeEditor());
    // The user's own photo under the stampel, typed into the example box.
    auto *examples = control<QComboBox>(editor, "ComboBox1");
    // The whole entry is replaced, and Return makes the editor show the typed photo.
    examples->lineEdit()->selectAll();
    QTest::keyClicks(examples->lineEdit(), m_photos.first());
    QTest::keyClick(examples->lineEdit(), Qt::Key_Return);
    idle();
    QCOMPARE(editor->examplePath(), m_photos.first());

    TDragObject *mark = editor->MarkControl();
    QVERIFY(mark);
    // Into the lower right quarter of the 640 × 480 photo: 40 pixels from its
    // right and 30 from its bottom.
    const QPoint from = mark->pos();
    // On the 640 × 480 photo, a 240 × 50 stampel at (360, 400) lies 640 − 360 − 240 = 40 from the
    // right and 480 − 400 − 50 = 30 from the bottom.
    m_movedTo = QPoint(360, 400);
    const QPoint grab = mark->rect().center();
    QTest::mouseMove(mark, grab);
    QTest::mousePress(mark, Qt::LeftButton, {}, grab);
    // The mouse moves by the distance from the control's current position to the target, so the
    // grab point keeps its place within the control.
    QTest::mouseMove(mark, grab + (m_movedTo - from));
    QTest::mouseRelease(mark, Qt::LeftButton, {}, grab + (m_movedTo - from));
    idle();

    TBrandmerk *stampel = editor->Brandmerk();
    // The drop lies in the lower right quarter, so the stampel is anchored to the right and bottom
    // and keeps those distances.
    QCOMPARE(stampel->Anchor(), akRight | akBottom);
    QCOMPARE(QPoint(stampel->Right(), stampel->Bottom()), QPoint(40, 30));
    QCOMPARE(stampel->Modified(), 1);
    // A modified stampel enables Save.
    QVERIFY(action("actSaveBrandmerk")->isEnabled());
}

void TestDayInTheLife::changeFontAndSeeThrough()
{
    action("actBrandmerkEigenschappen")->trigger();
    TfrmEigenschappen *properties = m_window->propertiesWindow();
    QVERIFY(properties && properties->isVisible());
    TBrandmerk *stampel = m_window->activeBrandmerk();
    // The properties window edits the same stampel object the main window reports as active.
    QCOMPARE(properties->Brandmerk(), stampel);

    // The properties show where the drag put it.
    QCOMPARE(control<QSpinBox>(properties, "edtRight")->value(), 40);
    QCOMPARE(control<QSpinBox>(properties, "edtBottom")->value(), 30);

    bool missed = false;
    whenModalIs<TfrmFontDialog>(
        [&](TfrmFontDialog *dialog) {
            auto *faces = control<QComboBox>(dialog, "JvFontComboBox1");
            // findText returns −1 when the face is not installed, and then the name check below
            // fails.
            const int sans = faces->findText(QStringLiteral("Liberation Sans"));
            // Not there: the face stays, and the checks below say so.
            if (sans >= 0)
                faces->setCurrentIndex(sans);
            control<QCheckBox>(dialog, "cbBold")->setChecked(true);
            control<QAbstractButton>(dialog, "btnOK")->click();
        },
        &missed);
    // Registered before this click opens the font dialog. OK applies the face and bold.
    control<QAbstractButton>(properties, "SpeedButton2")->click();  // "Font"
    QVERIFY(!missed);
    QCOMPARE(stampel->Font.name, QStringLiteral("Liberation Sans"));
    QVERIFY(stampel->Font.style & fsBold);

    auto *seeThrough = control<QSlider>(properties, "TrackBar1");
    seeThrough->setFocus();
    // The focus is given to the slider first, so the value change counts as the user's own.
    seeThrough->setValue(40);
    idle();
    QCOMPARE(stampel->SeeThrough(), 40);
}

void TestDayInTheLife::save()
{
    action("actSaveBrandmerk")->trigger();
    TBrandmerk *stampel = m_window->activeBrandmerk();
    QCOMPARE(stampel->Modified(), 0);
    idle();
    // Save's enabled state is updated only when the program is idle, hence the idle() before this
    // check.
    QVERIFY(!action("actSaveBrandmerk")->isEnabled());

    TBrandmerk stored;
    // A fresh stampel read from disk, so the checks see what Save wrote and not the editor's
    // object.
    stored.LoadFromFile(markFile());
    QCOMPARE(stored.Tekst(), QStringLiteral("Photo: A. Tester"));
    QCOMPARE(stored.Anchor(), akRight | akBottom);
    QCOMPARE(QPoint(stored.Right(), stored.Bottom()), QPoint(40, 30));
    QCOMPARE(stored.Font.name, QStringLiteral("Liberation Sans"));
    QCOMPARE(stored.SeeThrough(), 40);
    // The mark file is read as an INI file: its status/modified key must be "0" once saved.
    QCOMPARE(IniFile(markFile()).readString(QStringLiteral("status"), QStringLiteral("modified")), QStringLiteral("0"));
}

void TestDayInTheLife::burnThreePhotos()
{
    const QString marked = path(QStringLiteral("marked"));
    QString proposed;
    QStringList messages;
    bool missed = false;
    whenModalIs<TfrmBrandWizard>(
        [&](TfrmBrandWizard *wizard) {
            proposed = wizard->BrandmerkFile();
            auto *next = control<QAbstractButton>(wizard, "btnNext");
            // The destination page opens with the last destination, the "marked" folder from the
            // ini.
            next->click();  // to the destination, the last one proposed
            idle();
            next->click();  // finish
        },
        &missed);
    whenModalIs<TfrmBranden>(
        [&](TfrmBranden *window) {
            window->setCurrentFolder(path(QStringLiteral("photos")));
            // The file list fills asynchronously. If the three photos never show, the window is
            // closed, so the flow cannot hang, and the checks below fail instead.
            if (!QTest::qWaitFor([&] { return control<QAbstractItemView>(window, "JvFileListBox1")->model()->rowCount() == 3; })) {
                window->close();
                return;
            }
            control<QAbstractButton>(window, "SpeedButton2")->click();  // "Select all images"
            idle();
            // Registered after select-all and before "Continue", which opens the format dialog.
            whenModalIs<TfrmFormaatDialog>(
                [&](TfrmFormaatDialog *format) {
                    control<QAbstractButton>(format, "rbSaveAs")->click();
                    control<QAbstractButton>(format, "rbJPG")->click();
                    // The completion message box comes up inside the format dialog's burn, so its
                    // handler is registered before btnBurn.
                    whenModalIs<QMessageBox>(
                        [&](QMessageBox *box) {
                            messages << box->text();
                            box->button(QMessageBox::Ok)->click();
                        },
                        &missed);
                    control<QAbstractButton>(format, "btnBurn")->click();
                },
                &missed);
            control<QAbstractButton>(window, "BitBtn1")->click();  // "Continue"
            control<QAbstractButton>(window, "Button1")->click();  // "Close"
        },
        &missed);
    action("actBrand")->trigger();
    QVERIFY(!missed);
    QCOMPARE(proposed, markFile());
    // The completion message is the only message box expected, with its text exactly as the
    // program writes it.
    QCOMPARE(messages, QStringList{QStringLiteral("Burning completed succesfully")});

    // Three JPEG files, each the photo with the stampel where the editor
    // showed it, and the rest of the photo as it was (give or take JPEG).
    TBrandmerk stored;
    stored.LoadFromFile(markFile());
    // The burn places the 240 × 50 stampel at (360, 400) on 640 × 480, the same point as the drop
    // in the editor.
    const QRect stampelArea(BurnPosition(stored, QSize(640, 480), QSize(240, 50)), QSize(240, 50));
    QCOMPARE(stampelArea.topLeft(), QPoint(640 - 40 - 240, 480 - 30 - 50));
    // The top-left 300 × 200 ends before x 360 and y 400, so the stampel never covers it.
    const QRect untouched(0, 0, 300, 200);
    for (int i = 1; i <= 3; ++i) {
        // The burnt files take the photo's base name with an upper-case JPG suffix.
        const QString written = marked + QStringLiteral("/holiday %1.JPG").arg(i);
        QVERIFY2(QFileInfo(written).isFile(), qPrintable(written));
        TSBitmap burnt;
        LoadGraphic(written, burnt);
        QCOMPARE(QSize(burnt.width(), burnt.height()), QSize(640, 480));
        const QImage source = photo(640, 480, i);
        // Below 4 allows for JPEG loss in the untouched part. Above 8 shows the stampel changed
        // its own area.
        QVERIFY2(meanDifference(burnt, source, untouched) < 4, qPrintable(written));
        QVERIFY2(meanDifference(burnt, source, stampelArea) > 8, qPrintable(written));
    }
    // The destination used for this burn is kept in the settings.
    QCOMPARE(m_window->settings().BurnDestination, marked);
}

void TestDayInTheLife::reopenAfterARestart()
{
    // Called directly: with nothing unsaved no question comes, and every editor closes.
    m_window->Afsluiten1Click();  // Exit: nothing unsaved, no question
    QCOMPARE(m_window->childCount(), 0);
    // The window is destroyed and built again, so everything that follows comes from what was
    // written to disk.
    m_window.reset();
    makeWindow();

    auto *stampelMenu = m_window->findChild<QMenu *>(QStringLiteral("Bestand1"));
    // The Reopen list is filled when the menu is about to show, so the signal is sent by hand.
    Q_EMIT stampelMenu->aboutToShow();
    const QList<QAction *> items = m_window->findChild<QMenu *>(QStringLiteral("Heropen1"))->actions();
    // Only the one stampel file was ever opened, so Reopen lists exactly that file.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->text(), markFile());
    items.first()->trigger();

    TEditorWindow *editor = m_window->activeEditor();
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Stampel - Credit line"));
    TBrandmerk *stampel = editor->Brandmerk();
    QCOMPARE(stampel->FileName(), markFile());
    QCOMPARE(stampel->SeeThrough(), 40);
    QCOMPARE(stampel->Font.name, QStringLiteral("Liberation Sans"));
    QCOMPARE(QPoint(stampel->Right(), stampel->Bottom()), QPoint(40, 30));
    QCOMPARE(stampel->Modified(), 0);
    // And the editor shows it where it was dropped.
    auto *reopened = qobject_cast<TfrmBrandmerk *>(editor);
    QVERIFY(reopened && reopened->MarkControl());
    // A right distance of 40 and a bottom distance of 30 put the 240 × 50 control back at (360,
    // 400).
    QCOMPARE(reopened->MarkControl()->pos(), m_movedTo);
}

QTEST_MAIN(TestDayInTheLife)
#include "tst_dayinthelife.moc"
