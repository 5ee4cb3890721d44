// Takes pictures of the main window, the editor window, the stampel browser
// with its lock prompt and example window, the burn windows (wizard, burn
// window with its example, format dialog, scan question, progress and
// preview), and of the help, tip, about and splash pieces as
// they come up on a real display, so that they can be looked at
// (and some of them shown in the manual). Run it through script/screenshots, which builds
// it against the GUI library and runs it under Xvfb.
//
//     screenshots PROGRAM_FOLDER OUTPUT_FOLDER

#include "app/aboutbox.h"
#include "app/frmmain.h"
#include "app/showtipdialog.h"
#include "app/splash.h"
#include "burnwindows/frmbranddialog.h"
#include "burnwindows/frmbranden.h"
#include "burnwindows/frmbrandwizard.h"
#include "burnwindows/frmformaatdialog.h"
#include "burnwindows/frmscanafbeelding.h"
#include "burnwindows/frmvoorbeeld.h"
#include "desktop/appresources.h"
#include "desktop/frmbrandmerkexample.h"
#include "desktop/frmbrandmerklock.h"
#include "desktop/frmexplorer.h"
#include "desktop/helpfile.h"
#include "editor/dragobject.h"
#include "editor/frmbrandmerk.h"
#include "editor/frmeigenschappen.h"
#include "editor/frmfontdialog.h"
#include "editor/frmtransparentcolordialog.h"
#include "editor/frmwizard.h"
#include "model/brandmerk.h"
#include "platform/files.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

QDir g_output;

void settle(QWidget *window)
{
    window->show();
    (void)QTest::qWaitForWindowExposed(window, 3000);
    QTest::qWait(300);
}

void saveGrab(QWidget *window, const QString &name)
{
    const QString path = g_output.filePath(name);
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
}

// The whole screen, to see where a window stands on it.
void saveScreen(const QString &name)
{
    const QString path = g_output.filePath(name);
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s\n", qPrintable(path));
}

// Grabs the next modal window once it is up, then closes it.
void grabNextModal(const QString &name)
{
    QTimer::singleShot(600, [name] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            saveGrab(modal, name);
            modal->close();
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    useStandardIconTheme();
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshots PROGRAM_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    // Absolute: the burn window's pictures are taken from another current
    // folder.
    Files::setProgramFolder(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    g_output = QDir(QString::fromLocal8Bit(argv[2]));
    g_output.mkpath(QStringLiteral("."));

    {
        auto *splash = new TfrmSplash;
        splash->showAndPaint();
        settle(splash);
        saveGrab(splash, QStringLiteral("splash.png"));
        saveScreen(QStringLiteral("splash-on-screen.png"));
        splash->close();
    }
    {
        TfrmMain frmMain;
        frmMain.settings().ShowTips = false;  // the tip has a picture of its own
        // Smaller than the screen, so that the manual's picture stays legible.
        frmMain.resize(760, 420);
        settle(&frmMain);
        saveGrab(&frmMain, QStringLiteral("main-window.png"));
        QMenu *stampelMenu = frmMain.findChild<QMenu *>(QStringLiteral("Bestand1"));
        frmMain.menuBar()->setActiveAction(stampelMenu->menuAction());
        QTest::qWait(300);
        saveScreen(QStringLiteral("main-window-stampel-menu.png"));
        stampelMenu->close();
    }
    // The editor over a photo of mate-backgrounds (script/bootstrap --demo),
    // at rest and while the stampel is dragged.
    const QString photo = QStringLiteral("/usr/share/backgrounds/mate/nature/Dune.jpg");
    if (QFileInfo(photo).isFile()) {
        TfrmMain frmMain;
        frmMain.settings().ShowTips = false;
        frmMain.resize(900, 640);
        settle(&frmMain);
        auto *editor = new TfrmBrandmerk(&frmMain.settings());
        frmMain.addEditorWindow(editor);
        editor->Brandmerk()->LoadFromFile(QDir(Files::stampelFolder()).filePath(QStringLiteral("Credit line.bmk")));
        editor->ShowEditor();
        editor->ShowExample(photo);
        QTest::qWait(300);
        saveGrab(&frmMain, QStringLiteral("editor.png"));
        TDragObject *mark = editor->MarkControl();
        const QPoint grab = mark->rect().center();
        QTest::mouseMove(mark, grab);
        QTest::mousePress(mark, Qt::LeftButton, {}, grab);
        QTest::mouseMove(mark, grab + QPoint(-260, -140));
        QTest::qWait(300);
        saveGrab(&frmMain, QStringLiteral("editor-dragging.png"));
        QTest::mouseRelease(mark, Qt::LeftButton, {}, grab);
        editor->Brandmerk()->Changed(0); // the sample stays as it is stored
    }
    {
        // The browser over the sample stampels, the credit line clicked.
        TfrmExplorer explorer;
        explorer.SetFolder(Files::stampelFolder());
        explorer.SetMode(TfrmExplorer::OpenMode);
        settle(&explorer);
        auto *list = explorer.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        list->setCurrentItem(list->findItems(QStringLiteral("Credit line"), Qt::MatchExactly, 0).value(0));
        QTest::qWait(200);
        saveGrab(&explorer, QStringLiteral("browser-open.png"));
        list->setCurrentItem(list->findItems(QStringLiteral("Logo"), Qt::MatchExactly, 0).value(0));
        QTest::qWait(200);
        saveGrab(&explorer, QStringLiteral("browser-open-logo.png"));
    }
    {
        // Save As for the rights notice: its folder and name proposed.
        TfrmExplorer explorer;
        explorer.SetFolder(Files::stampelFolder());
        explorer.SetMode(TfrmExplorer::SaveMode);
        explorer.SetInitialFile(Files::withSeparator(Files::stampelFolder()) + QStringLiteral("Rights notice.bmk"));
        settle(&explorer);
        saveGrab(&explorer, QStringLiteral("browser-save.png"));
    }
    {
        // The new-stampel wizard page by page: a credit line, with the
        // program's logo picked on the way to show the preview.
        TfrmWizard wizard;
        settle(&wizard);
        auto *next = wizard.findChild<QPushButton *>(QStringLiteral("btnNext"));
        wizard.findChild<QLineEdit *>(QStringLiteral("edtNewPictureName"))->setText(QStringLiteral("Credit line 2026"));
        QTest::qWait(200);
        saveGrab(&wizard, QStringLiteral("wizard-name.png"));
        next->click();
        wizard.findChild<QRadioButton *>(QStringLiteral("rbImage"))->click();
        wizard.SelectImage(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("logo.jpg")));
        QTest::qWait(200);
        saveGrab(&wizard, QStringLiteral("wizard-kind.png"));
        wizard.findChild<QRadioButton *>(QStringLiteral("rbText"))->click();
        QTest::qWait(100);
        next->click();
        wizard.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("Photo: Studio Korvel"));
        wizard.findChild<QSpinBox *>(QStringLiteral("edtWidth"))->setValue(360);
        wizard.findChild<QSpinBox *>(QStringLiteral("edtHeight"))->setValue(60);
        // A real wait, after which the program is idle: the typed text has
        // reached the stampel and "Next >" follows it.
        QEventLoop idle;
        QTimer::singleShot(200, &idle, &QEventLoop::quit);
        idle.exec();
        saveGrab(&wizard, QStringLiteral("wizard-text.png"));
        saveScreen(QStringLiteral("wizard-on-screen.png"));
        next->click();
        QTest::qWait(200);
        saveGrab(&wizard, QStringLiteral("wizard-finish.png"));
    }
    {
        TfrmBrandmerkLock lock;
        settle(&lock);
        saveGrab(&lock, QStringLiteral("lock-prompt.png"));
    }
    {
        TBrandmerk stampel;
        stampel.LoadFromFile(Files::withSeparator(Files::stampelFolder()) + QStringLiteral("Credit line.bmk"));
        TfrmBrandmerkExample example;
        example.prepare(stampel.Bitmap(), QStringLiteral("Credit line"));
        settle(&example);
        saveGrab(&example, QStringLiteral("stampel-example.png"));
    }
    {
        // The burn windows over the demo photos when they are installed
        // (script/bootstrap --demo), else over the pictures beside the
        // program.
        const QString markFile = Files::withSeparator(Files::stampelFolder()) + QStringLiteral("Credit line.bmk");
        QString photos = QStringLiteral("/usr/share/backgrounds/mate/nature");
        if (!QFileInfo(photos).isDir())
            photos = Files::programFolder();
        const QString destination = QDir::home().filePath(QStringLiteral("Pictures/Stampeled"));

        TfrmBrandWizard wizard;
        wizard.SetBrandmerkFile(markFile);
        wizard.SetDestinationFolder(destination);
        settle(&wizard);
        saveGrab(&wizard, QStringLiteral("burn-wizard.png"));
        wizard.SetPage(TfrmBrandWizard::DestinationPage);
        QTest::qWait(200);
        saveGrab(&wizard, QStringLiteral("burn-wizard-destination.png"));
        wizard.hide();

        QDir::setCurrent(photos);
        TfrmBranden window;
        window.LoadBrandmerk(markFile);
        window.SetDestination(destination);
        window.resize(900, 640);
        settle(&window);
        auto *files = window.findChild<QListView *>(QStringLiteral("JvFileListBox1"));
        QTest::qWait(500);
        for (int row = 0; row < 4 && row < files->model()->rowCount(); ++row)
            window.AddToSelection(window.currentFolder() + QLatin1Char('/') + files->model()->index(row, 0).data().toString());
        window.UpdateImageCount();
        // The commands follow the selection when the program is idle, which
        // a grab does not wait for.
        window.UpdateActions();
        if (!window.selection().isEmpty()) {
            window.SelectExample(window.selection().files().first());
            window.waitForExample();
        }
        QTest::qWait(200);
        saveGrab(&window, QStringLiteral("burn-window.png"));

        TfrmFormaatDialog format;
        settle(&format);
        saveGrab(&format, QStringLiteral("burn-format.png"));
        format.hide();

        TfrmScanAfbeelding scan;
        settle(&scan);
        saveGrab(&scan, QStringLiteral("burn-scan.png"));
        scan.hide();

        TfrmBrandDialog progress;
        progress.fileCount(12);
        for (int i = 0; i < 5; ++i)
            progress.StepProgress();
        if (!window.selection().isEmpty())
            progress.ShowFileName(window.selection().files().first());
        settle(&progress);
        saveGrab(&progress, QStringLiteral("burn-progress.png"));
        progress.hide();

        if (!window.examplePicture().isEmpty()) {
            TfrmVoorbeeld *preview = TfrmVoorbeeld::instance(&window);
            preview->ShowPicture(window.examplePicture());
            preview->SetViewMode(TfrmVoorbeeld::FitToWindow);
            settle(preview);
            saveGrab(preview, QStringLiteral("burn-preview.png"));
            preview->hide();
        }
    }
    {
        TShowTipDialog tip;
        tip.setTip(0);  // the longest tip but two, to see that it fits
        settle(&tip);
        saveGrab(&tip, QStringLiteral("tip-dialog.png"));
        tip.setTip(20);
        QTest::qWait(100);
        saveGrab(&tip, QStringLiteral("tip-dialog-21.png"));
    }
    {
        TAboutBox about;
        settle(&about);
        saveGrab(&about, QStringLiteral("about-box.png"));
    }
    {
        // The properties window on a sample stampel of the program folder,
        // each tab, then the font window and the picker it opens.
        const QDir stampels(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("markfile")));
        TBrandmerk text;
        text.LoadFromFile(stampels.filePath(QStringLiteral("Rights notice.bmk")));
        TBrandmerk logo;
        logo.LoadFromFile(stampels.filePath(QStringLiteral("Logo.bmk")));
        TfrmEigenschappen properties;
        properties.ShowFor(&text);
        settle(&properties);
        auto *tabs = properties.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        const char *pages[] = {"properties-text.png", "properties-position.png", "properties-color.png"};
        for (int i = 0; i < 3; ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(200);
            saveGrab(&properties, QLatin1String(pages[i]));
        }
        saveScreen(QStringLiteral("properties-on-screen.png"));
        grabNextModal(QStringLiteral("font-dialog.png"));
        properties.findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->click();
        properties.ShowFor(&logo);
        QTest::qWait(200);
        saveGrab(&properties, QStringLiteral("properties-logo.png"));
        grabNextModal(QStringLiteral("transparent-color.png"));
        properties.findChild<QPushButton *>(QStringLiteral("btnSelectTransparentColor"))->click();
    }
    {
        THelpFile help(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("Stampelier Manual")));
        help.ShowContents();
        settle(help.window());
        saveGrab(help.window(), QStringLiteral("help-contents.png"));
        help.ShowTopic(QStringLiteral("07"));
        QTest::qWait(300);
        saveGrab(help.window(), QStringLiteral("help-topic-07.png"));
        help.ShowTopic(QStringLiteral("06"));
        QTest::qWait(300);
        saveGrab(help.window(), QStringLiteral("help-topic-06.png"));
        help.window()->followLink(QUrl(QStringLiteral("stampels.html#samples")));
        QTest::qWait(300);
        saveGrab(help.window(), QStringLiteral("help-samples.png"));
        help.ShowTopic(QStringLiteral("42"));
        QTest::qWait(300);
        saveGrab(help.window(), QStringLiteral("help-missing-topic.png"));
    }
    return 0;
}
