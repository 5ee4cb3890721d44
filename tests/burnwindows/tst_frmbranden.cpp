/*
 * Drives the burn window TfrmBranden through its controls as a user would, with a fresh temporary
 * folder per test holding a saved 16 × 10 stampel, four photos and a text file. Modal windows that
 * come up (questions, the scan, format and wizard dialogs) are answered by ModalScript steps set
 * up before the action, and the progress window's Cancel is clicked by CancelDuringBurn. Results
 * are checked in several places: the window's selection and labels, the output files' names,
 * pixels compared with the example, JPEG blocks and metadata read back, and bytes compared with a
 * `stampel burn` run.
 */
#include "burn/burnfixtures.h"
#include "burn/burnimage.h"
#include "burnwindows/folderfilemodel.h"
#include "burnwindows/frmbranddialog.h"
#include "burnwindows/frmbranden.h"
#include "burnwindows/frmbrandwizard.h"
#include "burnwindows/frmformaatdialog.h"
#include "burnwindows/frmscanafbeelding.h"
#include "burnwindows/frmvoorbeeld.h"
#include "burnwindows/modalscript.h"
#include "platform/files.h"
#include "support/cli.h"
#include "support/jpegblocks.h"
#include "support/photoinfo.h"
#include "support/pixels.h"

#include <QAbstractButton>
#include <QAction>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QPointer>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <functional>

// The burn window: what the selection takes and keeps, folders scanned as
// dropped, drops from a file manager, the example (its fit, and that it is
// what a burn writes), Escape's question, the start checks, a burn through
// the window with its progress window (cancel answered No and Yes, a failing
// file), files written byte for byte as `stampel burn` writes them, and the
// format dialog's photo information and JPEG quality choices reaching the
// files.

using namespace burnfixtures;

namespace {

// Clicks the progress window's Cancel once, as soon as it shows during a
// burn, and notes what the burn window looked like at that moment.
class CancelDuringBurn : public QObject
{
public:
    // Starts polling at once, so it must be made before the call that runs the burn; that call
    // returns to the test only once the burn is over.
    explicit CancelDuringBurn(TfrmBranden &window)
        : m_window(window)
    {
        // Checked at every turn of the event loop: the progress window lets
        // the loop run at each file.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    // Set when Cancel is clicked. It can happen only once, because the timer stops at that point.
    bool clicked = false;
    // Whether, at that moment, the window reported burning and its start button BitBtn1 was
    // disabled.
    bool windowBusy = false;
    // The progress window's position when Cancel was clicked; −1 until then.
    int begun = -1;

private:
    void poll()
    {
        // Top-level widgets include hidden ones, so only a visible progress window counts.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<TfrmBrandDialog *>(widget);
            if (!progress || !progress->isVisible())
                continue;
            // Stopped first, so a later turn of the loop cannot click again while the question
            // that Cancel raises is open.
            m_timer.stop();
            clicked = true;
            begun = progress->position();
            windowBusy = m_window.burning() && !m_window.findChild<QAbstractButton *>(QStringLiteral("BitBtn1"))->isEnabled();
            progress->findChild<QAbstractButton *>(QStringLiteral("Button1"))->click();
            return;
        }
    }
    TfrmBranden &m_window;
    QTimer m_timer;
};

// Lets the program be idle once, as it is between the user's actions: the
// window sets its commands' states then.
void idle()
{
    // Runs a local loop for 20 ms, so timers and queued events run as they do between user
    // actions.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns a new QMimeData with no parent; the caller owns it and here wraps it in a unique_ptr.
QMimeData *urlDrop(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

class TestBranden : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlIsNamed();
    void showsStampelAndDestination();
    void addsFromTheFileListInListOrder();
    void removesEntries();
    void scansADroppedFolder_data();
    void scansADroppedFolder();
    void takesDropsFromAFileManager();
    void exampleSize_data();
    void exampleSize();
    void exampleIsCentredInItsPanel();
    void exampleIsWhatTheBurnWrites();
    void previewTakesInputOverTheModalBurnWindow();
    void damagedExampleIsReportedAndKept();
    void exampleFollowsTheFocusedEntry();
    void escapeAsks_data();
    void escapeAsks();
    void enterPressesTheFocusedButton();
    void startChecks();
    void burnWithCancel_data();
    void burnWithCancel();
    void failingFileEndsTheBurn();
    void sameFilesAsTheCommandLine_data();
    void sameFilesAsTheCommandLine();
    void burnsWithThePhotoChoices_data();
    void burnsWithThePhotoChoices();
    void propertiesReopensTheWizard();
    void currentFolderCarriesOver();

private:
    // Paths inside this test's own temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    TfrmBranden *makeWindow();
    QStringList fileListNames() const;
    // Looks up a child of the window under test by object name; findChild gives null when nothing
    // matches.
    template<typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    // Replaced in each init, which removes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created by makeWindow and destroyed in cleanup.
    std::unique_ptr<TfrmBranden> m_window;
    // The saved stampel file that every window loads.
    QString m_mark;
    QString m_photos;
    QString m_out;
};

void TestBranden::initTestCase()
{
    // Message boxes and windows must not wait for a window manager.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
}

void TestBranden::init()
{
    // Each test starts with a new folder, set as the program folder and made current, so no test
    // sees another's files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Files::setProgramFolder(m_dir->path());
    QDir().mkpath(path(QStringLiteral("markfile")));
    TBrandmerk stampel;
    // A 16 × 10 logo 2 pixels in from the bottom right corner, the offset burnsWithThePhotoChoices
    // relies on. Its file's base name, Mark, is what edtBrandmerk shows.
    logoStampel(stampel, 16, 10, akRight | akBottom, 2, 30);
    m_mark = path(QStringLiteral("markfile/Mark.bmk"));
    stampel.SaveToFile(m_mark);
    m_photos = path(QStringLiteral("photos"));
    QDir().mkpath(m_photos);
    writePicture(m_photos + QStringLiteral("/b.png"), photo(50, 30, 2));
    // a.jpg and A.JPG are separate files, which needs a case-sensitive file system; the tests
    // count them as two photos.
    writePicture(m_photos + QStringLiteral("/a.jpg"), photo(60, 40, 1));
    writePicture(m_photos + QStringLiteral("/c.bmp"), palettePhoto(40, 30));
    writePicture(m_photos + QStringLiteral("/A.JPG"), photo(60, 40, 3));
    // A non-picture, which the file list and drops must leave out.
    writeFile(m_photos + QStringLiteral("/notes.txt"), "not a picture");
    m_out = path(QStringLiteral("out"));
    QDir().mkpath(m_out);
    // Made current last, because currentFolderCarriesOver expects the window to open in this
    // folder.
    QDir::setCurrent(m_dir->path());
}

void TestBranden::cleanup()
{
    // The window goes before the next test; its folder stays until the next init replaces m_dir.
    m_window.reset();
}

TfrmBranden *TestBranden::makeWindow()
{
    m_window = std::make_unique<TfrmBranden>();
    m_window->LoadBrandmerk(m_mark);
    m_window->SetDestination(m_out);
    m_window->show();
    // Only a warning, so the tests still run where the window is never reported exposed.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("burn window not exposed");
    return m_window.get();
}

// The names the file list shows once it has read its folder.
QStringList TestBranden::fileListNames() const
{
    // Rows arrive while the model loads, so callers poll this with QTRY until the count is right.
    auto *model = qobject_cast<FolderFileModel *>(child<QListView>("JvFileListBox1")->model());
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->fileName(row);
    return names;
}

// Every button in the burn window and the five dialogs needs text or an accessible name, and one
// without text must use its tool tip as its accessible name.
void TestBranden::everyControlIsNamed()
{
    makeWindow();
    TfrmBrandWizard wizard;
    TfrmBrandDialog progress;
    TfrmFormaatDialog format;
    TfrmScanAfbeelding scan;
    TfrmVoorbeeld preview;
    for (QWidget *window : std::initializer_list<QWidget *>{m_window.get(), &wizard, &progress, &format, &scan, &preview}) {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            QVERIFY2(!button->text().isEmpty() || !button->accessibleName().isEmpty(),
                     qPrintable(window->windowTitle() + QStringLiteral(": ") + button->objectName()));
            if (button->text().isEmpty())
                QCOMPARE(button->accessibleName(), button->toolTip());
        }
    }
    // The list, tree and edit controls have no button text to go by, so each needs an accessible
    // name.
    for (const char *name : {"JvDriveCombo1", "DirectoryListBox1", "JvFileListBox1", "ListBox1", "edtBrandmerk",
                             "edtDestination"})
        QVERIFY2(!child<QWidget>(name)->accessibleName().isEmpty(), name);
    QCOMPARE(child<QAbstractButton>("SpeedButton1")->toolTip(), QStringLiteral("Select image"));
    QCOMPARE(child<QAbstractButton>("SpeedButton2")->toolTip(), QStringLiteral("Select all images"));
    QCOMPARE(child<QAbstractButton>("SpeedButton3")->toolTip(), QStringLiteral("Remove from selection"));
    QCOMPARE(child<QAbstractButton>("SpeedButton4")->toolTip(), QStringLiteral("Remove all from selection"));
}

void TestBranden::showsStampelAndDestination()
{
    makeWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Burn"));
    // The edit shows the stampel file's base name, Mark, while brandmerkFile keeps the full path.
    QCOMPARE(child<QLineEdit>("edtBrandmerk")->text(), QStringLiteral("Mark"));
    QCOMPARE(child<QLineEdit>("edtDestination")->text(), m_out);
    QCOMPARE(m_window->brandmerkFile(), m_mark);
    QCOMPARE(m_window->Brandmerk()->Width(), 16);
    // The label has two spaces after the colon, and every comparison here keeps them.
    QCOMPARE(m_window->imageCountText(), QStringLiteral("Number of images:  0"));
    // With nothing selected, the start button is off.
    QVERIFY(!child<QAbstractButton>("BitBtn1")->isEnabled());
}

void TestBranden::addsFromTheFileListInListOrder()
{
    makeWindow();
    // The file list's rows arrive asynchronously, hence the QTRY below.
    m_window->setCurrentFolder(m_photos);
    QCOMPARE(m_window->currentFolder(), m_photos);
    // The four pictures, not the text file; sorted by name.
    QTRY_COMPARE(fileListNames().size(), 4);
    QVERIFY(!fileListNames().contains(QStringLiteral("notes.txt")));

    auto *view = child<QListView>("JvFileListBox1");
    const QStringList names = fileListNames();
    // Selected last to first: added in list order all the same.
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    QTest::mouseClick(child<QAbstractButton>("SpeedButton1"), Qt::LeftButton);
    const QString folder = m_photos + QLatin1Char('/');
    QCOMPARE(m_window->selection().files(), (QStringList{folder + names[0], folder + names[2]}));
    QCOMPARE(m_window->imageCountText(), QStringLiteral("Number of images:  2"));

    // "Select all images": every entry, each once, and the file list's
    // selection cleared. "a.jpg" and "A.JPG" are two photos.
    QTest::mouseClick(child<QAbstractButton>("SpeedButton2"), Qt::LeftButton);
    // The two already taken keep their places and rows 1 and 3 follow; nothing is added twice.
    QCOMPARE(m_window->selection().files(),
             (QStringList{folder + names[0], folder + names[2], folder + names[1], folder + names[3]}));
    QVERIFY(!view->selectionModel()->hasSelection());
    QCOMPARE(child<QListWidget>("ListBox1")->count(), 4);
    QCOMPARE(m_window->imageCountText(), QStringLiteral("Number of images:  4"));
    // Command states are set when the program is idle, so the start button is checked only after
    // idle().
    idle();
    QVERIFY(child<QAbstractButton>("BitBtn1")->isEnabled());

    // A double click adds the entry under it (once).
    const QRect rect = view->visualRect(view->model()->index(1, 0));
    // Row 1 is already in the selection, so the double click leaves the count at 4.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(m_window->selection().count(), 4);
}

void TestBranden::removesEntries()
{
    makeWindow();
    for (const char *name : {"a.jpg", "b.png", "c.bmp", "A.JPG"})
        m_window->AddToSelection(m_photos + QLatin1Char('/') + QLatin1String(name));
    auto *list = child<QListWidget>("ListBox1");
    QCOMPARE(list->count(), 4);
    // Items 1 and 3 are b.png and A.JPG, which the Delete key removes below.
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    // Sets the actions' enabled states now instead of waiting for idle.
    m_window->UpdateActions();
    auto *remove = m_window->findChild<QAction *>(QStringLiteral("actRemoveFromSelection"));
    QVERIFY(remove->isEnabled());
    QCOMPARE(remove->text(), QStringLiteral("Verwijderen uit selectie"));
    // The Delete key in the list.
    list->setFocus();
    // The window must be active for the key to reach the focused list.
    QApplication::setActiveWindow(m_window.get());
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(m_window->selection().files(), (QStringList{m_photos + "/a.jpg", m_photos + "/c.bmp"}));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), m_photos + "/c.bmp");
    QCOMPARE(m_window->imageCountText(), QStringLiteral("Number of images:  2"));
    // A path taken out may come back.
    QVERIFY(m_window->AddToSelection(m_photos + "/b.png"));

    list->clearSelection();
    list->item(0)->setSelected(true);
    // SpeedButton3 removes only the selected entry, here a.jpg; SpeedButton4 then empties the
    // list.
    QTest::mouseClick(child<QAbstractButton>("SpeedButton3"), Qt::LeftButton);
    QCOMPARE(m_window->selection().files(), (QStringList{m_photos + "/c.bmp", m_photos + "/b.png"}));
    QTest::mouseClick(child<QAbstractButton>("SpeedButton4"), Qt::LeftButton);
    QVERIFY(m_window->selection().isEmpty());
    QCOMPARE(list->count(), 0);
    QCOMPARE(m_window->imageCountText(), QStringLiteral("Number of images:  0"));
}

void TestBranden::scansADroppedFolder_data()
{
    QTest::addColumn<int>("choice");
    QTest::newRow("Cancel") << int(TfrmScanAfbeelding::Cancelled);
    QTest::newRow("this folder only") << int(TfrmScanAfbeelding::FolderOnly);
    QTest::newRow("with subfolders") << int(TfrmScanAfbeelding::WithSubfolders);
}

// The tree: top/ with pictures and a text file, top/sub/ with a picture and
// sub/deeper/ with one more, a hidden folder and a link to a folder, whose
// pictures are never taken.
void TestBranden::scansADroppedFolder()
{
    QFETCH(int, choice);
    const QString top = path(QStringLiteral("tree"));
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    for (const QString &folder : {top + "/sub/deeper", top + "/.hidden", elsewhere})
        QDir().mkpath(folder);
    for (const QString &file : {top + "/one.png", top + "/Two.GIF", top + "/sub/three.png",
                                top + "/sub/deeper/four.bmp", top + "/.hidden/five.png", elsewhere + "/six.png"})
        writePicture(file, photo(8, 6));
    writeFile(top + QStringLiteral("/readme.txt"), "text");
    // QFile::link makes a symbolic link, so the test needs a file system that allows one.
    QVERIFY(QFile::link(elsewhere, top + QStringLiteral("/sub/link")));

    // The expected list is built the way the scan should build it. Entries go in natural order,
    // and with subfolders chosen a plain folder's pictures are inserted at that folder's place.
    // Files::Entry::isPlainFolder decides which folders are entered, and the last two checks
    // require the hidden folder and the link to stay out.
    QStringList expected;
    // In the order a file manager shows the names.
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        QList<Files::Entry> listed = Files::list(folder);
        std::sort(listed.begin(), listed.end(), [](const Files::Entry &a, const Files::Entry &b) {
            return FileSelection::NaturalCompare(a.name, b.name) < 0;
        });
        for (const Files::Entry &entry : std::as_const(listed)) {
            if (choice == TfrmScanAfbeelding::WithSubfolders && entry.isPlainFolder())
                walk(entry.path);
            if (FileSelection::IsImageFile(entry.name))
                expected << entry.path;
        }
    };
    // A cancelled scan adds nothing, so expected then holds only a.jpg, added below.
    if (choice != TfrmScanAfbeelding::Cancelled)
        walk(top);

    makeWindow();
    m_window->setCurrentFolder(top);
    // Added without the count refreshed: the drop refreshes it, even when
    // the question is cancelled.
    m_window->AddToSelection(m_photos + QStringLiteral("/a.jpg"));
    // a.jpg was taken before the drop, so it leads the list.
    expected.prepend(m_photos + QStringLiteral("/a.jpg"));
    // The scan dialog opens with "this folder only" checked; Escape cancels it and btnOK takes the
    // choice.
    ModalScript script({ModalScript::on<TfrmScanAfbeelding>([choice](TfrmScanAfbeelding *scan) {
        QCOMPARE(scan->windowTitle(), QStringLiteral("Scan images"));
        QVERIFY(scan->findChild<QRadioButton *>(QStringLiteral("rbFolderOnly"))->isChecked());
        if (choice == TfrmScanAfbeelding::WithSubfolders)
            scan->findChild<QRadioButton *>(QStringLiteral("rbSubfolders"))->setChecked(true);
        if (choice == TfrmScanAfbeelding::Cancelled)
            QTest::keyClick(scan, Qt::Key_Escape);
        else
            scan->findChild<QAbstractButton *>(QStringLiteral("btnOK"))->click();
    })});
    // A drop from the directory tree, with no mime data, scans the current folder, top. It returns
    // after the scan dialog has been answered.
    m_window->dropOnSelection(nullptr, child<QTreeView>("DirectoryListBox1"));
    // remaining() of 0 shows that the dialog came up and was answered.
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(m_window->selection().files(), expected);
    // ListBox1 and the count label must agree with the selection in every row, including the
    // cancelled one.
    QCOMPARE(child<QListWidget>("ListBox1")->count(), expected.size());
    QCOMPARE(m_window->imageCountText(), QStringLiteral("Number of images:  %1").arg(expected.size()));
    QVERIFY(!m_window->selection().files().join(QLatin1Char(' ')).contains(QLatin1String("five")));
    QVERIFY(!m_window->selection().files().join(QLatin1Char(' ')).contains(QLatin1String("six")));
}

void TestBranden::takesDropsFromAFileManager()
{
    makeWindow();
    const QString other = path(QStringLiteral("other"));
    QDir().mkpath(other + QStringLiteral("/inner"));
    writePicture(other + QStringLiteral("/x.png"), photo(8, 6));
    writePicture(other + QStringLiteral("/inner/y.png"), photo(8, 6));
    ModalScript script({ModalScript::on<TfrmScanAfbeelding>([](TfrmScanAfbeelding *scan) {
        scan->findChild<QAbstractButton *>(QStringLiteral("btnOK"))->click();
    })});

    // Dropped as a file manager drops: through the list's drag and drop.
    std::unique_ptr<QMimeData> data(urlDrop({m_photos + "/b.png", m_photos + "/notes.txt", other,
                                             m_photos + "/a.jpg", m_photos + "/A.JPG", m_photos + "/b.png"}));
    QWidget *viewport = child<QListWidget>("ListBox1")->viewport();
    const QPoint at = viewport->rect().center();
    // Offered copy or move, the list takes the drop as a copy, on enter as on drop.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);

    // Files in the order dropped, each once; the folder (this folder only)
    // once the question is answered.
    QTRY_COMPARE(m_window->selection().files(),
                 (QStringList{m_photos + "/b.png", m_photos + "/a.jpg", m_photos + "/A.JPG", other + "/x.png"}));
    // The folder's picture comes after the dropped files, once its question is answered, even
    // though the folder was dropped between them. The second b.png is skipped without counting as
    // left out, and other/inner/y.png stays out because only this folder was chosen.
    QCOMPARE(m_window->imageCountText(), QStringLiteral("Number of images:  4"));
    QCOMPARE(child<QLabel>("lblNote")->text(),
             QStringLiteral("1 dropped file was left out: not a picture."));

    // Something that is no list of files is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &textEnter);
    QVERIFY(!textEnter.isAccepted());
}

// A picture is fitted into a square of 208 for a 218 panel and never enlarged. In the last row the
// height 209 becomes 208, and the width 100 × 208 / 209 = 99.5 comes out as 99, not 100.
void TestBranden::exampleSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("400 x 300 in 218") << QSize(400, 300) << 218 << QSize(208, 156);
    QTest::newRow("100 x 80 keeps its size") << QSize(100, 80) << 218 << QSize(100, 80);
    QTest::newRow("higher than wide") << QSize(300, 400) << 218 << QSize(156, 208);
    QTest::newRow("square") << QSize(500, 500) << 218 << QSize(208, 208);
    QTest::newRow("exactly S") << QSize(208, 100) << 218 << QSize(208, 100);
    QTest::newRow("one over S, in height") << QSize(100, 209) << 218 << QSize(99, 208);
}

void TestBranden::exampleSize()
{
    QFETCH(QSize, picture);
    QFETCH(int, panelWidth);
    QFETCH(QSize, shown);
    QCOMPARE(::exampleSize(picture, panelWidth), shown);
}

void TestBranden::exampleIsCentredInItsPanel()
{
    makeWindow();
    const QString file = m_photos + QStringLiteral("/big.png");
    writePicture(file, photo(400, 300));
    m_window->SelectExample(file);
    QVERIFY(m_window->exampleVisible());
    m_window->waitForExample();
    const QSize panel = m_window->examplePanelSize();
    const QSize shown = ::exampleSize(QSize(400, 300), panel.width());
    // Centred using integer halves: on a panel 218 wide, 218 / 2 − 208 / 2 = 5 from the left.
    QCOMPARE(m_window->exampleGeometry(), QRect(panel.width() / 2 - shown.width() / 2,
                                                panel.height() / 2 - shown.height() / 2, shown.width(),
                                                shown.height()));
    // A wider panel: the example follows.
    auto *splitter = qobject_cast<QSplitter *>(child<QWidget>("Panel10")->parentWidget());
    // The example panel is the splitter's second part; 100 pixels move to it from the first.
    splitter->setSizes({splitter->width() - panel.width() - 100, panel.width() + 100});
    QTRY_VERIFY(m_window->examplePanelSize() != panel);
    const QSize wider = m_window->examplePanelSize();
    // The example is fitted again to the panel's new width.
    QTRY_COMPARE(m_window->exampleGeometry().size(), ::exampleSize(QSize(400, 300), wider.width()));

    // A larger window (maximized) makes the example larger, too.
    const int before = m_window->examplePanelSize().width();
    m_window->resize(m_window->width() + 600, m_window->height());
    // Of the 600 pixels added to the window, only 100 are required to reach the panel.
    QTRY_VERIFY2(m_window->examplePanelSize().width() >= before + 100,
                 qPrintable(QString::number(m_window->examplePanelSize().width())));

    // The preview window opens with the whole picture.
    QTest::mouseClick(child<QAbstractButton>("imgExample"), Qt::LeftButton);
    // instance() gives the preview window kept for this parent; OriginalSize shows the picture at
    // 400 × 300.
    TfrmVoorbeeld *preview = TfrmVoorbeeld::instance(m_window.get());
    QVERIFY(preview->isVisible());
    preview->SetViewMode(TfrmVoorbeeld::OriginalSize);
    QCOMPARE(preview->viewGeometry().size(), QSize(400, 300));
    preview->close();
}

// As the program shows it: the burn window modal over the main window.
void TestBranden::previewTakesInputOverTheModalBurnWindow()
{
    QWidget mainWindow;
    mainWindow.show();
    // Parented to mainWindow and made application-modal. The preview opened from it must still get
    // mouse input.
    auto *burn = new TfrmBranden(&mainWindow);
    burn->LoadBrandmerk(m_mark);
    burn->SetDestination(m_out);
    burn->setWindowModality(Qt::ApplicationModal);
    burn->show();
    QVERIFY(QTest::qWaitForWindowExposed(burn));
    burn->SelectExample(m_photos + QStringLiteral("/b.png"));
    burn->waitForExample();

    QTest::mouseClick(burn->findChild<QAbstractButton *>(QStringLiteral("imgExample")), Qt::LeftButton);
    TfrmVoorbeeld *preview = TfrmVoorbeeld::instance(burn);
    QVERIFY(preview->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    preview->SetViewMode(TfrmVoorbeeld::OriginalSize);
    // The user's clicks reach it: fitted, then closed.
    QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("btnFit")), Qt::LeftButton);
    // btnFit switches the preview to FitToWindow.
    QCOMPARE(preview->viewMode(), int(TfrmVoorbeeld::FitToWindow));
    QTest::mouseClick(preview->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QVERIFY(!preview->isVisible());

    // It outlives the burn window, in the mode the user left.
    QPointer<TfrmVoorbeeld> kept = preview;
    burn->hide();
    // The QPointer would turn null if deleting the burn window took the preview with it.
    delete burn;
    QVERIFY(kept);
    QCOMPARE(kept->viewMode(), int(TfrmVoorbeeld::FitToWindow));
}

void TestBranden::exampleIsWhatTheBurnWrites()
{
    makeWindow();
    const QString file = m_photos + QStringLiteral("/b.png");
    m_window->SelectExample(file);
    m_window->waitForExample();
    // examplePicture is the full burnt picture, as wide as b.png's 50 pixels, not the fitted view.
    const TSBitmap example = m_window->examplePicture();
    QCOMPARE(example.width(), 50);

    m_window->AddToSelection(file);
    // BurnFiles runs the burn and shows its completion message before it returns; the script's OK
    // closes that message.
    ModalScript script({ModalScript::press(QMessageBox::Ok)});
    m_window->BurnFiles(OutputFormat::Png);
    QCOMPARE(script.messages(), QStringList{"Burning completed succesfully"});
    TSBitmap written;
    // PNG output keeps the base name and writes the extension in capitals.
    decodeImage(m_out + QStringLiteral("/b.PNG"), written);
    // Equal pixels show the example is made the same way the burn writes it.
    QVERIFY(samePixels(example, written));
    // And the stampel is in it.
    TSBitmap plain;
    decodeImage(file, plain);
    QVERIFY(!samePixels(example, plain));
}

void TestBranden::damagedExampleIsReportedAndKept()
{
    makeWindow();
    const QString good = m_photos + QStringLiteral("/b.png");
    const QString damaged = m_photos + QStringLiteral("/damaged.jpg");
    writeTruncatedJpeg(damaged, photo(300, 200), 0.3);
    m_window->SelectExample(good);
    m_window->waitForExample();
    // The good example's geometry, to check that the damaged file does not replace it.
    const QRect before = m_window->exampleGeometry();

    ModalScript script({ModalScript::press(QMessageBox::Ok)});
    m_window->SelectExample(damaged);
    // The message shows up later, so the test polls until the script has answered it.
    QTRY_COMPARE(script.remaining(), 0);
    QCOMPARE(script.messages(), QStringList{"Selected image is damaged and can not be used."});
    // Why, with the file's name, under the message.
    QVERIFY2(script.details().value(0).contains(damaged), qPrintable(script.details().value(0)));
    QCOMPARE(m_window->exampleGeometry(), before);
    QCOMPARE(m_window->examplePicture().width(), 50);
    // Choosing an example does not add it to the selection.
    QVERIFY(m_window->selection().isEmpty());

    // Said once: the stampel taken again (as the wizard's Continue does)
    // paints the example kept, without the message.
    ModalScript later({ModalScript::press(QMessageBox::Ok)});
    m_window->LoadBrandmerk(m_mark);
    m_window->waitForExample();
    QCOMPARE(later.messages(), QStringList());
    QCOMPARE(m_window->examplePicture().width(), 50);
}

void TestBranden::exampleFollowsTheFocusedEntry()
{
    makeWindow();
    m_window->setCurrentFolder(m_photos);
    QTRY_COMPARE(fileListNames().size(), 4);
    auto *view = child<QListView>("JvFileListBox1");
    const QModelIndex first = view->model()->index(0, 0);
    // Once the list has laid its entries out.
    QTRY_COMPARE(view->indexAt(view->visualRect(first).center()), first);
    const QPoint at = view->visualRect(first).center();
    // The name under the click is read from the view, as the clicked row decides which file
    // becomes the example.
    const QString clicked = view->indexAt(at).data().toString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // The example follows the focused entry, and actShowFromFiles is enabled while one is shown.
    QTRY_COMPARE(m_window->exampleFile(), m_photos + QLatin1Char('/') + clicked);
    QVERIFY(m_window->exampleVisible());
    m_window->UpdateActions();
    QVERIFY(m_window->findChild<QAction *>(QStringLiteral("actShowFromFiles"))->isEnabled());
    // Ctrl+click takes the entry out of the list's selection; it keeps the
    // focus, and the example goes. (Found again by its name: the list may
    // have sorted itself since.)
    auto *model = qobject_cast<FolderFileModel *>(view->model());
    const QPoint again = view->visualRect(model->index(model->rowOf(clicked))).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, again);
    QTRY_COMPARE(m_window->exampleFile(), QString());
    QVERIFY(!m_window->exampleVisible());
    m_window->UpdateActions();
    QVERIFY(!m_window->findChild<QAction *>(QStringLiteral("actShowFromFiles"))->isEnabled());

    // In the selection list the focused entry shows, selected or not.
    m_window->AddToSelection(m_photos + QStringLiteral("/c.bmp"));
    auto *list = child<QListWidget>("ListBox1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // c.bmp is 40 wide, so the example shown is that file's.
    QTRY_COMPARE(m_window->exampleFile(), m_photos + QStringLiteral("/c.bmp"));
    m_window->waitForExample();
    QCOMPARE(m_window->examplePicture().width(), 40);
}

void TestBranden::escapeAsks_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("No") << QMessageBox::No;
    QTest::newRow("Yes") << QMessageBox::Yes;
}

void TestBranden::enterPressesTheFocusedButton()
{
    makeWindow();
    m_window->AddToSelection(m_photos + QStringLiteral("/a.jpg"));
    QVERIFY(!m_window->selection().isEmpty());
    auto *removeAll = child<QAbstractButton>("SpeedButton4");
    removeAll->setFocus();
    // Return on a focused button presses it, and SpeedButton4 empties the selection.
    QTest::keyClick(removeAll, Qt::Key_Return);
    QVERIFY(m_window->selection().isEmpty());

    ModalScript wizard({ModalScript::on<TfrmBrandWizard>(
        [](TfrmBrandWizard *w) { w->findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click(); })});
    auto *properties = child<QAbstractButton>("BitBtn2");
    properties->setFocus();
    // Keypad Enter presses BitBtn2, which opens the wizard. The script cancels it, and remaining()
    // of 0 shows it opened.
    QTest::keyClick(properties, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(wizard.remaining(), 0);
}

void TestBranden::escapeAsks()
{
    QFETCH(QMessageBox::StandardButton, answer);
    makeWindow();
    m_window->AddToSelection(m_photos + QStringLiteral("/a.jpg"));
    ModalScript script({ModalScript::press(answer)});
    // Escape in the selection list asks whether to abort. Yes closes the window and No keeps it
    // open, and either way the selection is untouched.
    QTest::keyClick(child<QListWidget>("ListBox1"), Qt::Key_Escape);
    QCOMPARE(script.messages(), QStringList{"Do you wish to abort the burning process?"});
    QCOMPARE(m_window->isVisible(), answer == QMessageBox::No);
    QCOMPARE(m_window->selection().count(), 1);
}

void TestBranden::startChecks()
{
    makeWindow();
    ModalScript empty({ModalScript::press(QMessageBox::Ok)});
    // With nothing selected, the start stops at a message.
    m_window->actStartExecute();
    QCOMPARE(empty.messages(), QStringList{"No images selected for burning"});

    m_window->AddToSelection(m_photos + QStringLiteral("/a.jpg"));
    const QString missing = path(QStringLiteral("new/out"));
    m_window->SetDestination(missing);
    const QString question = QStringLiteral("Directory %1 does not exist. Create?").arg(missing);
    // No leaves the missing destination uncreated and burns nothing.
    ModalScript no({ModalScript::press(QMessageBox::No)});
    m_window->actStartExecute();
    QCOMPARE(no.messages(), QStringList{question});
    QVERIFY(!QFileInfo::exists(missing));

    // Yes makes the folder; the format dialog then cancelled burns nothing.
    ModalScript yes({ModalScript::press(QMessageBox::Yes), ModalScript::on<TfrmFormaatDialog>([](TfrmFormaatDialog *d) {
                         d->findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
                     })});
    m_window->actStartExecute();
    QCOMPARE(yes.remaining(), 0);
    QVERIFY(QFileInfo(missing).isDir());
    // The folder is made but stays empty, because the cancelled format dialog burns nothing.
    QVERIFY(entries(missing).isEmpty());

    // A folder that cannot be made.
    writeFile(path(QStringLiteral("blocker")), "a file");
    // blocker is a file, so no folder can be made beneath it. The second message, after Yes, names
    // blocker along with the system's reason.
    m_window->SetDestination(path(QStringLiteral("blocker/out")));
    ModalScript blocked({ModalScript::press(QMessageBox::Yes), ModalScript::press(QMessageBox::Ok)});
    m_window->actStartExecute();
    QCOMPARE(blocked.messages().value(1),
             QStringLiteral("Unable to create directory %1: Not a directory").arg(path(QStringLiteral("blocker"))));
}

void TestBranden::burnWithCancel_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("answered No: the burn goes on") << QMessageBox::No;
    QTest::newRow("answered Yes: it stops") << QMessageBox::Yes;
}

void TestBranden::burnWithCancel()
{
    QFETCH(QMessageBox::StandardButton, answer);
    const QString many = path(QStringLiteral("many"));
    QDir().mkpath(many);
    makeWindow();
    for (int i = 0; i < 30; ++i) {
        // Two-digit names, p00 to p29, so the sorted listing of the output folder follows the
        // selection's order.
        const QString file = many + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        writePicture(file, photo(120, 90, i));
        m_window->AddToSelection(file);
    }
    const QStringList selection = m_window->selection().files();

    // Set up before the start, so it clicks Cancel as soon as the progress window shows.
    CancelDuringBurn cancel(*m_window);
    // Answers in order: Burn in the format dialog, then the abort question, and after No the
    // completion message as well.
    ModalScript script({ModalScript::on<TfrmFormaatDialog>([](TfrmFormaatDialog *d) {
                            d->findChild<QAbstractButton *>(QStringLiteral("btnBurn"))->click();
                        }),
                        ModalScript::press(answer)});
    if (answer == QMessageBox::No)
        script.add(ModalScript::press(QMessageBox::Ok));
    m_window->actStartExecute();

    QVERIFY(cancel.clicked);
    QVERIFY(cancel.windowBusy);
    // The progress position had moved past 0 when Cancel was clicked.
    QVERIFY(cancel.begun >= 1);
    QStringList expectedMessages{"Would you like to abort burning?"};
    if (answer == QMessageBox::No)
        expectedMessages << "Burning completed succesfully";
    QCOMPARE(script.messages(), expectedMessages);

    // The files written are the first of the selection, all of them when
    // the burn went on; the window is as it was.
    const QStringList written = entries(m_out);
    if (answer == QMessageBox::No) {
        QCOMPARE(written.size(), 30);
    } else {
        // After Yes at least one file is written and fewer than all 30, and they run from p00 on
        // without a gap.
        QVERIFY2(written.size() >= 1 && written.size() < 30, qPrintable(written.join(' ')));
        for (int i = 0; i < written.size(); ++i)
            QCOMPARE(written.at(i), QStringLiteral("p%1.PNG").arg(i, 2, 10, QLatin1Char('0')));
    }
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->burning());
    QCOMPARE(m_window->selection().files(), selection);
    // topLevelWidgets lists hidden windows too, so no progress window may remain at all.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmBrandDialog *>(widget) );
}

void TestBranden::failingFileEndsTheBurn()
{
    makeWindow();
    const QString damaged = m_photos + QStringLiteral("/damaged.jpg");
    writeTruncatedJpeg(damaged, photo(300, 200), 0.3);
    // The damaged file is third and the burn stops there, so a and b are written and c is not.
    for (const char *name : {"a.jpg", "b.png", "damaged.jpg", "c.bmp"})
        m_window->AddToSelection(m_photos + QLatin1Char('/') + QLatin1String(name));
    ModalScript script({ModalScript::press(QMessageBox::Ok)});
    // KeepFileType keeps each file's type and writes its extension in capitals.
    m_window->BurnFiles(OutputFormat::KeepFileType);
    QCOMPARE(script.messages().size(), 1);
    QVERIFY2(script.messages().first().contains(damaged), qPrintable(script.messages().first()));
    QCOMPARE(entries(m_out), (QStringList{"a.JPG", "b.PNG"}));
    QCOMPARE(m_window->selection().count(), 4);
    m_window->UpdateActions();
    // A failed burn leaves the selection and the start button as they were.
    QVERIFY(child<QAbstractButton>("BitBtn1")->isEnabled());
}

// Each row pairs the names the command line takes for --format and --metadata with the options
// given to BurnFiles.
void TestBranden::sameFilesAsTheCommandLine_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<bool>("preserve"); // Keep JPEG quality
    QTest::addColumn<int>("quality");   // 0: each type's default
    QTest::addColumn<int>("resize");    // 0: none
    QTest::newRow("keep") << "keep" << "keep" << false << 0 << 0;
    QTest::newRow("bmp") << "bmp" << "keep" << false << 0 << 0;
    QTest::newRow("jpg") << "jpg" << "keep" << false << 0 << 0;
    QTest::newRow("png") << "png" << "keep" << false << 0 << 0;
    QTest::newRow("gif") << "gif" << "keep" << false << 0 << 0;
    QTest::newRow("keep, no-location, JPEG quality kept") << "keep" << "no-location" << true << 0 << 0;
    QTest::newRow("jpg, strip, JPEG quality kept") << "jpg" << "strip" << true << 0 << 0;
    QTest::newRow("png, no-location") << "png" << "no-location" << false << 0 << 0;
    QTest::newRow("tiff, resized") << "tiff" << "keep" << false << 0 << 40;
    QTest::newRow("webp, quality 60") << "webp" << "no-location" << false << 60 << 0;
    QTest::newRow("heic") << "heic" << "keep" << false << 0 << 0;
    QTest::newRow("jpg, quality 75, resized") << "jpg" << "keep" << false << 75 << 32;
}

void TestBranden::sameFilesAsTheCommandLine()
{
    QFETCH(QString, format);
    QFETCH(QString, metadata);
    QFETCH(bool, preserve);
    QFETCH(int, quality);
    QFETCH(int, resize);
    OutputFormat chosen = OutputFormat::KeepFileType;
    // The same names are turned into the window's enums; a name either parser rejects fails the
    // row.
    QVERIFY(outputFormatFromName(format, chosen));
    MetadataPolicy policy = MetadataPolicy::Keep;
    QVERIFY(metadataPolicyFromName(metadata, policy));
    const QString gray = m_photos + QStringLiteral("/gray.jpg");
    // A grayscale JPEG and a GIF join the photos, so each row meets several kinds of source.
    writeGrayJpeg(gray, photo(70, 50, 4));
    writePicture(m_photos + QStringLiteral("/d.gif"), photo(30, 20, 5));
    // Photos with camera data, rights, location and a colour profile.
    photoinfo::addInformation(m_photos + QStringLiteral("/a.jpg"), 1, 60, 40);
    photoinfo::addInformation(m_photos + QStringLiteral("/b.png"), 1, 50, 30);
    QStringList files;
    for (const char *name : {"a.jpg", "b.png", "c.bmp", "A.JPG", "gray.jpg", "d.gif"})
        files << m_photos + QLatin1Char('/') + QLatin1String(name);

    makeWindow();
    const QString fromWindow = path(QStringLiteral("window"));
    QDir().mkpath(fromWindow);
    m_window->SetDestination(fromWindow);
    for (const QString &file : std::as_const(files))
        m_window->AddToSelection(file);
    ModalScript script({ModalScript::press(QMessageBox::Ok)});
    // Burns into window/ through the window; the same files then go to cli/ through the command
    // line.
    m_window->BurnFiles(chosen, policy, preserve, quality, resize);
    QCOMPARE(script.messages(), QStringList{"Burning completed succesfully"});

    const QString fromCli = path(QStringLiteral("cli"));
    QStringList options{"burn", "--mark", m_mark, "--dest", fromCli, "--format", format, "--metadata", metadata};
    // Options are added only when set, as 0 stands for each type's default quality or for no
    // resizing.
    if (preserve)
        options << QStringLiteral("--preserve-jpeg");
    if (quality > 0)
        options << QStringLiteral("--quality") << QString::number(quality);
    if (resize > 0)
        options << QStringLiteral("--resize") << QString::number(resize);
    const CliRun run = runStampel(options + files);
    QCOMPARE(run.status, 0);

    const QStringList names = entries(fromCli);
    // Both folders must hold the same names, and every file must have the same bytes.
    QCOMPARE(names.size(), files.size());
    QCOMPARE(entries(fromWindow), names);
    for (const QString &name : names)
        QVERIFY2(readAll(fromWindow + QLatin1Char('/') + name) == readAll(fromCli + QLatin1Char('/') + name),
                 qPrintable(name));
}

void TestBranden::burnsWithThePhotoChoices_data()
{
    QTest::addColumn<QString>("choose"); // what is clicked in the format dialog
    QTest::addColumn<MetadataPolicy>("metadata");
    QTest::addColumn<bool>("keepJpegQuality");
    QTest::newRow("untouched") << QString() << MetadataPolicy::Keep << false;
    QTest::newRow("without location") << "rbInfoNoLocation" << MetadataPolicy::NoLocation << false;
    // Buttons are clicked in the listed order, so the last row clicks the check box first.
    QTest::newRow("remove all, keep JPEG quality") << "rbInfoStrip cbKeepJpegQuality" << MetadataPolicy::Strip << true;
    QTest::newRow("without location, keep JPEG quality") << "cbKeepJpegQuality rbInfoNoLocation"
                                                        << MetadataPolicy::NoLocation << true;
}

// "Continue", the choices made in the format dialog, "Burn": a photo carrying
// camera data, rights, location and a colour profile comes out with what
// was chosen, read back with libexiv2; with its JPEG quality kept, every
// block outside the stampel's MCUs is the source's.
void TestBranden::burnsWithThePhotoChoices()
{
    QFETCH(QString, choose);
    QFETCH(MetadataPolicy, metadata);
    QFETCH(bool, keepJpegQuality);
    const QString source = m_photos + QStringLiteral("/informed.jpg");
    // 101 × 70 is not a multiple of 8, so the photo's last blocks lie partly outside it.
    writePicture(source, photo(101, 70, 3));
    photoinfo::addInformation(source, 1, 101, 70);
    const QStringList location = photoinfo::locationKeys();
    // The source must carry a location before the choices can be seen removing it.
    QVERIFY(photoinfo::readInformation(source).has(location.first()));

    makeWindow();
    m_window->AddToSelection(source);
    ModalScript script({ModalScript::on<TfrmFormaatDialog>([choose](TfrmFormaatDialog *d) {
                            for (const QString &name : choose.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                                auto *choice = d->findChild<QAbstractButton *>(name);
                                // Clicked 6 pixels from the button's left edge, at mid-height.
                                QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
                            }
                            d->findChild<QAbstractButton *>(QStringLiteral("btnBurn"))->click();
                        }),
                        ModalScript::press(QMessageBox::Ok)});
    m_window->actStartExecute();
    QCOMPARE(script.messages(), QStringList{"Burning completed succesfully"});

    const QString written = m_out + QStringLiteral("/informed.JPG");
    const photoinfo::Information info = photoinfo::readInformation(written);
    // Strip leaves no fields, profile, comment or thumbnail. The other choices keep every field
    // and the profile, and keep location fields only under Keep.
    if (metadata == MetadataPolicy::Strip) {
        QCOMPARE(info.fields, (QMap<QString, QString>()));
        QVERIFY(info.icc.isEmpty());
        QVERIFY(info.comment.isEmpty());
        QVERIFY(!info.thumbnail);
    } else {
        QCOMPARE(photoinfo::keptFieldsAmiss(info), QStringList());
        QCOMPARE(info.icc, photoinfo::iccProfile());
        for (const QString &key : location)
            QVERIFY2(info.has(key) == (metadata == MetadataPolicy::Keep), qPrintable(key));
    }

    // The stampel, 16 × 10, lies 2 pixels in from the bottom right corner.
    const Coefficients before = readCoefficients(source), after = readCoefficients(written);
    // The stampel's rectangle starts at 101 − 16 − 2 = 83 and 70 − 10 − 2 = 58. It is widened to
    // whole MCUs, each 8 pixels times the largest sampling factor in that direction.
    const QRect mcus = mcuAligned(QRect(101 - 18, 70 - 12, 16, 10), QSize(8 * before.maxH, 8 * before.maxV));
    int inside = 0, outside = 0;
    compareBlocks(before, after, mcus, inside, outside);
    // inside > 0 shows that the stampel changed blocks in its MCUs.
    QVERIFY(inside > 0);
    // Encoded again at quality 90, blocks outside the stampel change too.
    QCOMPARE(outside == 0, keepJpegQuality);
}

void TestBranden::propertiesReopensTheWizard()
{
    makeWindow();
    TBrandmerk other;
    logoStampel(other, 20, 12, akLeft | akTop);
    const QString otherMark = path(QStringLiteral("markfile/Other.bmk"));
    other.SaveToFile(otherMark);
    const QString otherOut = path(QStringLiteral("elsewhere"));

    // Cancelled: no question, nothing changes.
    ModalScript cancelled({ModalScript::on<TfrmBrandWizard>([](TfrmBrandWizard *w) {
        // The wizard opens at the stampel page, and ConfirmAbort returns false while nothing has
        // changed, so Cancel asks no question.
        QCOMPARE(w->page(), int(TfrmBrandWizard::StampelPage));
        QVERIFY(!w->ConfirmAbort());
        w->findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
    })});
    QTest::mouseClick(child<QAbstractButton>("BitBtn2"), Qt::LeftButton);
    QCOMPARE(cancelled.remaining(), 0);
    QVERIFY(cancelled.messages().isEmpty());
    QCOMPARE(m_window->brandmerkFile(), m_mark);

    // Finished with another stampel and folder: both are taken (the folder
    // made on the way).
    ModalScript finished({ModalScript::on<TfrmBrandWizard>([&](TfrmBrandWizard *w) {
                              QCOMPARE(w->BrandmerkFile(), m_mark);
                              QCOMPARE(w->GetDestinationFolder(), m_out);
                              w->SetBrandmerkFile(otherMark);
                              w->findChild<QAbstractButton *>(QStringLiteral("btnNext"))->click();
                              // otherOut does not exist yet; the second Next leads to the question
                              // the script answers Yes.
                              w->SetDestinationFolder(otherOut);
                              w->findChild<QAbstractButton *>(QStringLiteral("btnNext"))->click();
                          }),
                          ModalScript::press(QMessageBox::Yes)});
    m_window->RunWizard(TfrmBrandWizard::StampelPage);
    QCOMPARE(finished.remaining(), 0);
    QCOMPARE(m_window->brandmerkFile(), otherMark);
    QCOMPARE(m_window->destination(), otherOut);
    // The edit shows the new file's base name, Other, and the loaded stampel is the 20-wide one.
    QCOMPARE(child<QLineEdit>("edtBrandmerk")->text(), QStringLiteral("Other"));
    QCOMPARE(m_window->Brandmerk()->Width(), 20);
}

void TestBranden::currentFolderCarriesOver()
{
    makeWindow();
    // Opens where the program's current folder is.
    QCOMPARE(m_window->currentFolder(), m_dir->path());
    // The first drive's root is /, as on a Unix-like system.
    QCOMPARE(m_window->drives().value(0).root, QStringLiteral("/"));
    // The tree shows it, chosen and in sight, once its way there is read.
    auto *tree = child<QTreeView>("DirectoryListBox1");
    // True once the tree's current index is the folder and its row lies within the viewport.
    const auto shown = [tree](const QString &folder) {
        const auto *model = static_cast<const QFileSystemModel *>(tree->model());
        const QModelIndex current = tree->currentIndex();
        return current.isValid() && model->filePath(current) == folder
               && tree->viewport()->rect().intersects(tree->visualRect(current));
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(m_dir->path()), 5000);
    m_window->setCurrentFolder(m_photos);
    QTRY_VERIFY_WITH_TIMEOUT(shown(m_photos), 5000);
    // setCurrentFolder also changes the process's current folder.
    QCOMPARE(QDir::currentPath(), m_photos);
    m_window.reset();
    // A new window, made after the old one is gone, opens in m_photos.
    TfrmBranden next;
    QCOMPARE(next.currentFolder(), m_photos);
}

QTEST_MAIN(TestBranden)
#include "tst_frmbranden.moc"
