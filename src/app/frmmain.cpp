#include "app/frmmain.h"

#include "app/aboutbox.h"
#include "app/showtipdialog.h"
#include "app/unlockall.h"
#include "burnwindows/frmbranden.h"
#include "burnwindows/frmbrandwizard.h"
#include "desktop/appresources.h"
#include "desktop/editorwindow.h"
#include "desktop/frmexplorer.h"
#include "desktop/helpfile.h"
#include "editor/frmbrandmerk.h"
#include "editor/frmeigenschappen.h"
#include "editor/frmwizard.h"
#include "model/brandmerk.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSessionManager>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

const QString kTitle = QStringLiteral("Stampelier 1.5");

// The toolbar pictures, drawn for 24 pixels and twice that for dense screens.
QIcon toolbarIcon(const QString &name)
{
    initAppResources();
    QIcon icon;
    for (int size : {24, 48})
        icon.addFile(QStringLiteral(":/app/toolbar/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

// A window title or path as a menu shows it: "&" stands for itself, not for
// a shortcut letter.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_settingsFile(Settings::defaultFile())
{
    initAppResources();
    setWindowTitle(kTitle);
    setWindowIcon(programIcon());
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    createFrame();
    // Filled before its first showing too: an empty menu does not open.
    Windows1Popup();

    prepareStampelFolder();
    new THelpFile(THelpFile::manualBesideProgram(), this);
    TipShown = false;
    ReadSettings();

    // Qt does not close the windows when the desktop session ends; the
    // program takes the way out its close box takes.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            const bool mayAsk = manager.allowsInteraction();
            if (!sessionEnding(mayAsk))
                manager.cancel();
            if (mayAsk)
                manager.release();
        });
    }

    // The command states follow the active editor, and whatever an editor
    // did to its stampel, whenever the program is idle.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmMain::ActionList1Update);
    ActionList1Update();
}

TfrmMain::~TfrmMain()
{
    // The base class's destructor still closes the frame's windows, which
    // makes the frame report activations; this object can no longer take them.
    disconnect(m_frame, nullptr, this, nullptr);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
}

void TfrmMain::createActions()
{
    const auto makeAction = [this](const char *name, const QString &text, const QString &iconName,
                                   const QString &hint, void (TfrmMain::*handler)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        if (!iconName.isEmpty())
            action->setIcon(toolbarIcon(iconName));
        // The toolbar shows the menu text, dots included, without the
        // mnemonic's mark.
        action->setIconText(QString(text).remove(QLatin1Char('&')));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    actNewBrandmerk = makeAction("actNewBrandmerk", QStringLiteral("&New..."), QStringLiteral("new"),
                                 QStringLiteral("Create new stampel"), &TfrmMain::actNewBrandmerkExecute);
    actOpenBrandmerk = makeAction("actOpenBrandmerk", QStringLiteral("&Open..."), QStringLiteral("open"),
                                  QStringLiteral("Open stampel"), &TfrmMain::actOpenBrandmerkExecute);
    actSaveBrandmerk = makeAction("actSaveBrandmerk", QStringLiteral("&Save"), QStringLiteral("save"),
                                  QStringLiteral("Save stampel"), &TfrmMain::actSaveBrandmerkExecute);
    actSaveAs = makeAction("actSaveAs", QStringLiteral("Save &As..."), QString(), QString(),
                           &TfrmMain::actSaveAsExecute);
    actClose = makeAction("actClose", QStringLiteral("&Close"), QString(), QString(),
                          &TfrmMain::actCloseExecute);
    actCloseAll = makeAction("actCloseAll", QStringLiteral("Close A&ll"), QString(), QString(),
                             &TfrmMain::actCloseAllExecute);
    actBrand = makeAction("actBrand", QStringLiteral("&Burn..."), QStringLiteral("burn"),
                          QStringLiteral("Burn stampel"), &TfrmMain::actBrandExecute);
    actBrandmerkEigenschappen = makeAction("actBrandmerkEigenschappen", QStringLiteral("&Edit"),
                                           QStringLiteral("properties"), QStringLiteral("Stampel properties"),
                                           &TfrmMain::actBrandmerkEigenschappenExecute);
    actBrandmerkEigenschappen->setIconText(QStringLiteral("Properties"));
    actHelp = makeAction("actHelp", QStringLiteral("&Help"), QStringLiteral("help"), QString(),
                         &TfrmMain::actHelpExecute);
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actUndo = makeAction("actUndo", QStringLiteral("&Undo"), QString(), QString(), &TfrmMain::actUndoExecute);
    actRedo = makeAction("actRedo", QStringLiteral("&Redo"), QString(), QString(), &TfrmMain::actRedoExecute);
    // The platform's keys for the commands every desktop program has.
    actNewBrandmerk->setShortcut(QKeySequence::New);
    actOpenBrandmerk->setShortcut(QKeySequence::Open);
    actSaveBrandmerk->setShortcut(QKeySequence::Save);
    actSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    actUndo->setShortcut(QKeySequence::Undo);
    actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

    Afsluiten1 = new QAction(QStringLiteral("E&xit"), this);
    Afsluiten1->setObjectName(QStringLiteral("Afsluiten1"));
    Afsluiten1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(Afsluiten1, &QAction::triggered, this, &TfrmMain::Afsluiten1Click);
    Uitgever1 = new QAction(QStringLiteral("&About"), this);
    Uitgever1->setObjectName(QStringLiteral("Uitgever1"));
    connect(Uitgever1, &QAction::triggered, this, &TfrmMain::Uitgever1Click);
}

void TfrmMain::createMenus()
{
    Bestand1 = menuBar()->addMenu(QStringLiteral("&Stampel"));
    Bestand1->setObjectName(QStringLiteral("Bestand1"));
    Bestand1->addAction(actNewBrandmerk);
    Bestand1->addAction(actOpenBrandmerk);
    Heropen1 = Bestand1->addMenu(QStringLiteral("&Reopen"));
    Heropen1->setObjectName(QStringLiteral("Heropen1"));
    QAction *leeg = Heropen1->addAction(QStringLiteral("leeg"));
    leeg->setEnabled(false);
    connect(Bestand1, &QMenu::aboutToShow, this, &TfrmMain::Bestand1Click);
    Bestand1->addAction(actSaveBrandmerk);
    Bestand1->addAction(actSaveAs);
    Bestand1->addSeparator();
    Bestand1->addAction(actClose);
    Bestand1->addAction(actCloseAll);
    Bestand1->addSeparator();
    Bestand1->addAction(actBrand);
    Bestand1->addSeparator();
    Bestand1->addAction(Afsluiten1);

    Bewerken1 = menuBar()->addMenu(QStringLiteral("&Edit"));
    Bewerken1->setObjectName(QStringLiteral("Bewerken1"));
    Bewerken1->addAction(actUndo);
    Bewerken1->addAction(actRedo);

    Branden1 = menuBar()->addMenu(QStringLiteral("&Properties"));
    Branden1->setObjectName(QStringLiteral("Branden1"));
    Branden1->addAction(actBrandmerkEigenschappen);

    Windows1 = menuBar()->addMenu(QStringLiteral("&Window"));
    Windows1->setObjectName(QStringLiteral("Windows1"));
    connect(Windows1, &QMenu::aboutToShow, this, &TfrmMain::Windows1Popup);

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->addAction(actHelp);
    Help1->addSeparator();
    Help1->addAction(Uitgever1);
}

void TfrmMain::createToolBar()
{
    ToolBar1 = new QToolBar(QStringLiteral("Toolbar"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addAction(actNewBrandmerk);
    ToolBar1->addAction(actOpenBrandmerk);
    ToolBar1->addAction(actSaveBrandmerk);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actBrandmerkEigenschappen);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actBrand);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actHelp);
    // The Help button has no tooltip: its picture and text say it all, and
    // a tooltip would only repeat its text.
    if (QWidget *helpButton = ToolBar1->widgetForAction(actHelp))
        helpButton->installEventFilter(this);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    // The toolbar is always there; no menu offers to hide it.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TfrmMain::createStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
}

void TfrmMain::createFrame()
{
    m_frame = new QMdiArea(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setBackground(QColor(0xAB, 0xAB, 0xAB));
    m_frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_frame->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_frame);
    connect(m_frame, &QMdiArea::subWindowActivated, this, &TfrmMain::ActionList1Update);
}

void TfrmMain::prepareStampelFolder()
{
    // The folder's name is spelled in several ways; any letter case of
    // "markfile" is the one folder, and "MarkFile" is made when there is none.
    const QString folder = Files::stampelFolder(true);
    m_startupProblems += UnlockAll(Files::withSeparator(folder));
}

// --- frame ------------------------------------------------------------------

QMdiSubWindow *TfrmMain::addEditorWindow(TEditorWindow *editor)
{
    QMdiSubWindow *window = m_frame->addSubWindow(editor);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &TEditorWindow::aboutToSave, this, &TfrmMain::commitPropertyEdits);
    // Undo and redo put back settings the properties window may show.
    connect(editor, &TEditorWindow::stampelRestored, this, [this, editor](TBrandmerk *brandmerk) {
        if (m_frmEigenschappen && m_frmEigenschappen->isVisible() && m_frmEigenschappen->Brandmerk() == brandmerk)
            m_frmEigenschappen->Bind(brandmerk, editor->Watch());
    });
    if (auto *frmBrandmerk = qobject_cast<TfrmBrandmerk *>(editor)) {
        frmBrandmerk->setCommands(actBrandmerkEigenschappen, actBrand);
        // A drop re-anchors the stampel; a properties window showing it
        // shows the new anchors and distances at once, not at the next idle.
        connect(frmBrandmerk, &TfrmBrandmerk::brandmerkPlaced, this, [this, frmBrandmerk](TBrandmerk *brandmerk) {
            if (m_frmEigenschappen && m_frmEigenschappen->isVisible())
                m_frmEigenschappen->ShowFor(brandmerk, frmBrandmerk->Watch());
        });
    }
    return window;
}

QMdiSubWindow *TfrmMain::subWindowAt(int index) const
{
    return m_frame->subWindowList(QMdiArea::CreationOrder).value(index);
}

int TfrmMain::childCount() const
{
    return int(m_frame->subWindowList(QMdiArea::CreationOrder).size());
}

TEditorWindow *TfrmMain::child(int index) const
{
    QMdiSubWindow *window = subWindowAt(index);
    return window ? qobject_cast<TEditorWindow *>(window->widget()) : nullptr;
}

TEditorWindow *TfrmMain::activeEditor() const
{
    QMdiSubWindow *window = m_frame->currentSubWindow();
    return window ? qobject_cast<TEditorWindow *>(window->widget()) : nullptr;
}

TBrandmerk *TfrmMain::activeBrandmerk() const
{
    TEditorWindow *editor = activeEditor();
    return editor ? editor->Brandmerk() : nullptr;
}

// --- settings ---------------------------------------------------------------

void TfrmMain::ReadSettings()
{
    m_settings.ReadSettings(m_settingsFile);
}

bool TfrmMain::WriteSettings()
{
    try {
        m_settings.WriteSettings(m_settingsFile);
        return true;
    } catch (const StampelError &error) {
        QMessageBox box(QMessageBox::Critical, kTitle, error.message(), QMessageBox::Ok, this);
        box.setInformativeText(QStringLiteral("The settings of this session (recent stampels, example pictures, "
                                              "burn folders, tips) were not saved."));
        box.exec();
        return false;
    }
}

void TfrmMain::AddToHeropenList(const QString &fileName)
{
    m_settings.AddToHeropenList(fileName);
}

// --- stampels ---------------------------------------------------------------

bool TfrmMain::BrandmerkOpen(const QString &fileName)
{
    for (int i = 0; i < childCount(); ++i) {
        TEditorWindow *editor = child(i);
        if (editor && editor->Brandmerk() && editor->Brandmerk()->FileName() == fileName) {
            m_frame->setActiveSubWindow(subWindowAt(i));
            return true;
        }
    }
    return false;
}

void TfrmMain::OpenBrandmerk(const QString &fileName)
{
    if (BrandmerkOpen(fileName))
        return;
    // Loaded before it joins the frame: a mark file that cannot be read is
    // reported and leaves neither a window nor an entry in the reopen list.
    auto editor = std::make_unique<TfrmBrandmerk>(&m_settings);
    try {
        editor->Brandmerk()->LoadFromFile(fileName);
    } catch (const StampelError &error) {
        QMessageBox::critical(this, kTitle, error.message());
        return;
    }
    AddToHeropenList(fileName);
    TfrmBrandmerk *shown = editor.get();
    QMdiSubWindow *window = addEditorWindow(editor.release());
    shown->ShowEditor();
    m_frame->setActiveSubWindow(window);
}

void TfrmMain::Bestand1Click()
{
    Heropen1->clear();
    const QStringList &recent = m_settings.HeropenList;
    if (recent.isEmpty()) {
        Heropen1->addAction(QStringLiteral("leeg"))->setEnabled(false);
        return;
    }
    for (const QString &path : recent) {
        // The text shows the path as it is; the path itself travels in the
        // item's data, so a name with "&" opens the file it names.
        QAction *item = Heropen1->addAction(menuText(path));
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, item] { HerOpenBrandFilenameClick(item); });
    }
}

void TfrmMain::HerOpenBrandFilenameClick(QAction *item)
{
    const QString fileName = item->data().toString();
    if (!QFileInfo(fileName).isFile()) {
        // Opening it would show an empty stampel under a name that has no
        // file behind it.
        m_settings.HeropenList.removeAll(fileName);
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("Stampel %1 no longer exists; it has been removed from the Reopen list.")
                                 .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    OpenBrandmerk(fileName);
}

// --- command states ---------------------------------------------------------

void TfrmMain::ActionList1Update()
{
    TEditorWindow *editor = activeEditor();
    const TBrandmerk *brandmerk = editor ? editor->Brandmerk() : nullptr;
    actSaveBrandmerk->setEnabled(brandmerk && brandmerk->Modified());
    const bool editorActive = editor != nullptr;
    actSaveAs->setEnabled(editorActive);
    actBrandmerkEigenschappen->setEnabled(editorActive);
    actClose->setEnabled(editorActive);
    actCloseAll->setEnabled(editorActive);
    actUndo->setEnabled(editor && editor->canUndo());
    actRedo->setEnabled(editor && editor->canRedo());
    markUnsavedChanges();
    followActiveEditor();
}

void TfrmMain::followActiveEditor()
{
    // The properties window goes with the last editor, and a visible one
    // shows the stampel of whichever editor is active.
    if (!m_frmEigenschappen)
        return;
    if (childCount() == 0) {
        m_frmEigenschappen->hide();
        return;
    }
    TEditorWindow *editor = activeEditor();
    TBrandmerk *brandmerk = editor ? editor->Brandmerk() : nullptr;
    if (brandmerk && m_frmEigenschappen->isVisible() && m_frmEigenschappen->Brandmerk() != brandmerk)
        m_frmEigenschappen->ShowFor(brandmerk, editor->Watch());
}

// --- commands ---------------------------------------------------------------

void TfrmMain::actNewBrandmerkExecute()
{
    TfrmWizard wizard(this);
    if (!wizard.Execute())
        return;
    // The wizard has saved the stampel: it is a stampel like any opened one.
    AddToHeropenList(wizard.Brandmerk()->FileName());
    auto editor = std::make_unique<TfrmBrandmerk>(&m_settings);
    try {
        editor->Brandmerk()->Assign(*wizard.Brandmerk());
    } catch (const StampelError &error) {
        QMessageBox::critical(this, kTitle, error.message());
        return;
    }
    TfrmBrandmerk *shown = editor.get();
    QMdiSubWindow *window = addEditorWindow(editor.release());
    shown->ShowEditor();
    m_frame->setActiveSubWindow(window);
}

void TfrmMain::actOpenBrandmerkExecute()
{
    // No lock check here: an editor opens the stampel as stored, whoever
    // else holds unsaved changes of it.
    TfrmExplorer explorer(this);
    explorer.SetFolder(Files::stampelFolder(true));
    explorer.HelpTopic = QStringLiteral("05");
    explorer.SetMode(TfrmExplorer::OpenMode);
    explorer.CheckLock = false;
    if (explorer.Execute())
        OpenBrandmerk(explorer.SelectedFile());
}

void TfrmMain::actSaveBrandmerkExecute()
{
    if (TEditorWindow *editor = activeEditor())
        editor->save();
}

void TfrmMain::actSaveAsExecute()
{
    if (TEditorWindow *editor = activeEditor())
        editor->saveAs();
}

void TfrmMain::commitPropertyEdits()
{
    // Text typed in the properties window a moment ago is part of what is
    // saved.
    if (m_frmEigenschappen)
        m_frmEigenschappen->commitPendingEdits();
}

void TfrmMain::actBrandExecute()
{
    // A burn reads the mark file from disk: unsaved changes are offered for
    // saving first.
    // Save As given up: nothing is burnt.
    if (TEditorWindow *editor = activeEditor(); editor && !editor->maybeSave())
        return;
    const TBrandmerk *active = activeBrandmerk();
    TfrmBrandWizard wizard(this);
    wizard.SetBrandmerkFile(active ? active->FileName() : QString());
    wizard.SetDestinationFolder(m_settings.BurnDestination);
    if (!wizard.Execute())
        return;
    TfrmBranden window(this);
    window.LoadBrandmerk(wizard.BrandmerkFile());
    window.SetDestination(wizard.GetDestinationFolder());
    m_settings.BurnDestination = wizard.GetDestinationFolder();
    window.exec();
    m_settings.BurnDestination = window.destination();
    m_settings.BurnSearchPath = window.currentFolder();
}

void TfrmMain::actBrandmerkEigenschappenExecute()
{
    TEditorWindow *editor = activeEditor();
    if (!editor)
        return;
    // One window for the whole run, floating over this one; closing it only
    // hides it.
    if (!m_frmEigenschappen)
        m_frmEigenschappen = new TfrmEigenschappen(this);
    m_frmEigenschappen->ShowFor(editor->Brandmerk(), editor->Watch());
    m_frmEigenschappen->activateWindow();
}

void TfrmMain::actCloseExecute()
{
    // The editor's own close flow asks about unsaved changes.
    if (QMdiSubWindow *window = m_frame->currentSubWindow())
        window->close();
}

void TfrmMain::actCloseAllExecute()
{
    for (int i = childCount() - 1; i >= 0; --i) {
        const int before = childCount();
        // A close may take other windows with it; go on from the last left.
        QMdiSubWindow *window = subWindowAt(qMin(i, before - 1));
        if (!window)
            break;
        window->close();
        QCoreApplication::processEvents();
        // The user cancelled in this window's prompt: the windows before it
        // in the list are not asked.
        if (childCount() >= before)
            break;
    }
}

// Whatever changed the stampels since (a close that dropped changes
// included) shows on their frames' titles.
void TfrmMain::markUnsavedChanges()
{
    for (QMdiSubWindow *window : m_frame->subWindowList()) {
        if (auto *editor = qobject_cast<TEditorWindow *>(window->widget()))
            editor->markUnsavedChanges();
    }
}

void TfrmMain::actUndoExecute()
{
    // What is still being typed in the properties window is the step undone.
    commitPropertyEdits();
    if (TEditorWindow *editor = activeEditor())
        editor->undo();
}

void TfrmMain::actRedoExecute()
{
    commitPropertyEdits();
    if (TEditorWindow *editor = activeEditor())
        editor->redo();
}

void TfrmMain::actHelpExecute()
{
    if (HelpFile)
        HelpFile->ShowContents();
}

void TfrmMain::setAboutBox(TAboutBox *aboutBox)
{
    m_aboutBox = aboutBox;
}

void TfrmMain::Uitgever1Click()
{
    if (!m_aboutBox)
        m_aboutBox = new TAboutBox(this);
    m_aboutBox->exec();
}

void TfrmMain::Afsluiten1Click()
{
    actCloseAllExecute();
    QCoreApplication::processEvents();
    if (childCount() == 0)
        close();
}

void TfrmMain::Windows1Popup()
{
    Windows1->clear();
    Windows1->addSeparator();
    const QList<QMdiSubWindow *> windows = m_frame->subWindowList(QMdiArea::CreationOrder);
    // With no stampel open the menu still opens, and says why it offers nothing.
    if (windows.isEmpty())
        Windows1->addAction(QStringLiteral("No stampel open"))->setEnabled(false);
    QMdiSubWindow *current = m_frame->currentSubWindow();
    for (QMdiSubWindow *window : windows) {
        QString title = window->windowTitle();
        title.replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString());
        QAction *entry = Windows1->addAction(menuText(title));
        entry->setCheckable(true);
        entry->setChecked(window == current);
        connect(entry, &QAction::triggered, m_frame, [this, window = QPointer<QMdiSubWindow>(window)] {
            if (!window)
                return;
            // Chosen to work in: a minimized editor comes back.
            if (window->isMinimized())
                window->showNormal();
            m_frame->setActiveSubWindow(window);
        });
    }
}

// --- window events ----------------------------------------------------------

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Dialogs shown at activation run after the activation has been handled.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &TfrmMain::FormActivate, Qt::QueuedConnection);
}

void TfrmMain::FormActivate()
{
    // Queued: by now the window may have closed or lost its activation again.
    if (!isActiveWindow())
        return;
    reportStartupProblems();
    if (m_settings.ShowTips && !TipShown) {
        TipShown = true;
        TShowTipDialog tip(this);
        tip.ShowTip();
        m_settings.ShowTips = tip.ShowAtStartup();
        // Without a window manager nobody hands the keyboard back when the
        // tip closes, and the menu's shortcuts would reach no window.
        activateWindow();
    }
}

void TfrmMain::reportStartupProblems()
{
    if (m_startupProblems.isEmpty())
        return;
    const QString text = m_startupProblems.join(QLatin1Char('\n'));
    m_startupProblems.clear();
    QMessageBox::critical(this, kTitle, text);
}

bool TfrmMain::CloseQuery()
{
    actCloseAllExecute();
    QCoreApplication::processEvents();
    if (childCount() > 0)
        return false;
    // A failed write is reported; the program still ends, since staying open
    // would not make the file writable.
    WriteSettings();
    return true;
}

bool TfrmMain::sessionEnding(bool mayAsk)
{
    if (mayAsk)
        return close();
    // Nothing may be asked or shown: the settings are saved as they stand,
    // and a failure has nobody to be told.
    try {
        m_settings.WriteSettings(m_settingsFile);
    } catch (const StampelError &) {
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && watched == ToolBar1->widgetForAction(actHelp))
        return true;
    return QMainWindow::eventFilter(watched, event);
}
