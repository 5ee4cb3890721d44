#pragma once

#include "desktop/settings.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QToolBar;
class TAboutBox;
class TBrandmerk;
class TEditorWindow;
class TfrmEigenschappen;

// The main window "Stampelier 1.5": a frame whose child windows are editor
// windows, one per open stampel, with the menus, the toolbar and the
// commands that work on the active one. It owns the settings and the recent
// lists (read when it is created, written when it closes with no editor
// left) and the program's help object.
//
// Creating it makes sure the stampel folder exists, clears the edit lock of
// every mark file in it and reads "stampel.ini" (Files::stampelFolder() and
// Files::settingsFile() say where they are). A mark file it could not
// unlock is reported once the window is first active; the window comes up
// complete either way.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // --- the frame's child windows -----------------------------------------

    // Adds an editor to the frame (not yet shown); the frame owns it from now
    // on and destroys it when it closes. An editor window gets the commands
    // of its context menu, and the properties window follows its drops.
    QMdiSubWindow *addEditorWindow(TEditorWindow *editor);
    // The child windows in the order they were opened (the frame's list).
    int childCount() const;
    TEditorWindow *child(int index) const;
    // The editor of the frame's current child window, or null. It stays the
    // current one while another program is in front.
    TEditorWindow *activeEditor() const;
    // The stampel of the active editor, or null.
    TBrandmerk *activeBrandmerk() const;

    // --- settings and lists --------------------------------------------------

    Settings &settings() { return m_settings; }
    const Settings &settings() const { return m_settings; }
    QString settingsFile() const { return m_settingsFile; }
    // Whether the tip dialog was shown in this run.
    bool tipShown() const { return TipShown; }

    // Reads "stampel.ini" into the settings (called while the window is
    // created).
    void ReadSettings();
    // Writes the settings into "stampel.ini". When the file cannot be
    // written, says so in an error box and returns false.
    bool WriteSettings();
    void AddToHeropenList(const QString &fileName);

    // --- published operations on stampels -----------------------------------

    // Brings the first editor (in the frame's order) whose stampel's file
    // name equals `fileName` exactly, letter case included, to the front.
    bool BrandmerkOpen(const QString &fileName);
    // Shows the stampel stored in `fileName` in an editor window: brings the
    // one that shows it already to the front, or opens a new one and puts
    // the path at the top of the reopen list. A mark file that cannot be read
    // is reported in an error box; nothing is opened then.
    void OpenBrandmerk(const QString &fileName);
    // What choosing an entry of "Reopen" does: opens the mark file the entry
    // stands for (its data, the path as stored, whatever its text shows).
    // A file that is gone is reported and leaves the list.
    void HerOpenBrandFilenameClick(QAction *item);

    // --- commands ------------------------------------------------------------

    // Sets every command's enabled state from the active editor. Runs
    // whenever the program has nothing else to do and when another child
    // becomes active.
    void ActionList1Update();

    // The properties window, kept for the run once the Properties command
    // first made it; null before. It follows the active editor at idle, and
    // while it is visible it shows a stampel dropped in an editor anew at
    // once.
    TfrmEigenschappen *propertiesWindow() const { return m_frmEigenschappen; }

    // The commands the editor windows' context menu offers.
    QAction *propertiesAction() const { return actBrandmerkEigenschappen; }
    QAction *burnAction() const { return actBrand; }

    // The about box created at start-up and kept for the run; the window
    // makes its own when none was given.
    void setAboutBox(TAboutBox *aboutBox);

    // Close All, then (when no editor is left) the main window's close; what
    // "Exit" does.
    void Afsluiten1Click();
    // Every way out of the program ends in CloseQuery (Exit, the close box,
    // the end of the desktop session): the editors close from the last to
    // the first, each asking about its unsaved changes, then the settings
    // are written and a failed write is reported. False while an editor
    // stays open: the program goes on and the settings file is untouched.
    bool CloseQuery();
    // The desktop session ends: the same way out as the close box while the
    // session manager lets the program ask and report (`mayAsk`); without
    // that leave the settings are only written. False when the program
    // stays, which cancels the end of the session.
    bool sessionEnding(bool mayAsk);
    // Closes the child windows from the last to the first, stopping at the
    // first that stays open.
    void actCloseAllExecute();

Q_SIGNALS:
    // The window closed for good: every editor is gone and the settings were
    // written (or their failure reported). The program ends here.
    void closed();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createFrame();
    void prepareStampelFolder();

    // Every time the window becomes active: reports what went wrong while
    // it was created, then shows the tip dialog once per run while tips are on.
    void FormActivate();
    void reportStartupProblems();

    void actNewBrandmerkExecute();
    void actOpenBrandmerkExecute();
    void actSaveBrandmerkExecute();
    void actSaveAsExecute();
    void actCloseExecute();
    void actBrandExecute();
    void commitPropertyEdits();
    void actBrandmerkEigenschappenExecute();
    void followActiveEditor();
    void actHelpExecute();
    void markUnsavedChanges();
    void actUndoExecute();
    void actRedoExecute();
    void Uitgever1Click();
    void Windows1Popup();
    // Rebuilds "Reopen" from the reopen list each time the "Stampel" menu
    // opens.
    void Bestand1Click();

    QMdiSubWindow *subWindowAt(int index) const;

    Settings m_settings;
    QString m_settingsFile;
    bool TipShown = false;
    QStringList m_startupProblems;

    QMdiArea *m_frame = nullptr;
    QPointer<TAboutBox> m_aboutBox;
    TfrmEigenschappen *m_frmEigenschappen = nullptr;

    QAction *actNewBrandmerk = nullptr;
    QAction *actOpenBrandmerk = nullptr;
    QAction *actSaveBrandmerk = nullptr;
    QAction *actSaveAs = nullptr;
    QAction *actClose = nullptr;
    QAction *actCloseAll = nullptr;
    QAction *actBrand = nullptr;
    QAction *actBrandmerkEigenschappen = nullptr;
    QAction *actHelp = nullptr;
    QAction *actUndo = nullptr;
    QAction *actRedo = nullptr;
    QAction *Afsluiten1 = nullptr;
    QAction *Uitgever1 = nullptr;

    QMenu *Bestand1 = nullptr;
    QMenu *Heropen1 = nullptr;
    QMenu *Bewerken1 = nullptr;
    QMenu *Branden1 = nullptr;
    QMenu *Windows1 = nullptr;
    QMenu *Help1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};
