#pragma once

#include <QDialog>
#include <QIcon>
#include <QImage>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPreviewPicture;
struct ExplorerEntry;

// "Open stampel" / "Save stampel": the program's own browser over the stampel
// folder, and the only way any window chooses a mark file. It lists the
// sub-folders and mark files of one folder with their type and date, shows a
// small example of the stampel selected, lets the user make and remove
// folders and remove stampels, and returns the path of the mark file to open
// or to save to. It never opens or saves the stampel itself.
//
// How to call it: create it for one use, configure, run, read, destroy.
//
//     TfrmExplorer explorer(this);
//     explorer.SetFolder(Files::stampelFolder());   // the first folder is the root: Up stops there
//     explorer.SetMode(TfrmExplorer::SaveMode);     // or OpenMode
//     explorer.SetInitialFile(stampel->FileName()); // save mode: start at this file, propose its name
//     explorer.HelpTopic = QStringLiteral("05");    // "04" unless the caller says otherwise
//     explorer.CheckLock = false;                   // open mode: ask about locked stampels (on by default)
//     explorer.SetActionText(QStringLiteral("Finish")); // after SetMode, which sets "Open" or "Save"
//     if (explorer.Execute())
//         path = explorer.SelectedFile();
//
// Open mode returns an existing mark file. Save mode returns the folder
// shown plus the typed name with its extension (from the last dot) replaced
// by ".bmk"; a different file that exists is only returned after the user
// agreed to overwrite it. With CheckLock on, open mode asks (through
// TfrmBrandmerkLock) before it returns a stampel whose edit lock is set; when
// the user chooses to discard the changes the lock is cleared in the file,
// and if that write fails the error is shown and Execute returns false.
//
// The column the list is sorted by is kept for every browser of the run.
class TfrmExplorer : public QDialog
{
    Q_OBJECT
public:
    enum Mode { OpenMode = 0, SaveMode = 1 };

    explicit TfrmExplorer(QWidget *parent = nullptr);
    ~TfrmExplorer() override;

    // --- configuration ------------------------------------------------------

    // Shows `path` (nothing happens for an empty path). The first folder
    // given becomes the root.
    void SetFolder(const QString &path);
    // Open mode: "Open stampel", the action button "Open" (enabled once an
    // entry is selected). Save mode: "Save stampel", the action button
    // "Save", and the file-name field.
    void SetMode(int mode);
    // Save mode: shows the folder of `fileName` and proposes its name; saving
    // back onto this very file does not ask to overwrite.
    void SetInitialFile(const QString &fileName);
    // The action button's text, for callers whose step is not plain opening
    // or saving.
    void SetActionText(const QString &text);

    // The help topic F1 and the Help button open.
    QString HelpTopic = QStringLiteral("04");
    // Open mode: ask before returning a stampel whose edit lock is set.
    bool CheckLock = true;

    // --- running and the result --------------------------------------------

    // Shows the browser modally; true when the user chose a file.
    bool Execute();
    // The chosen path (see the class comment); empty in open mode while no
    // entry is selected.
    QString SelectedFile() const;

    // --- state, for the windows' own tests ---------------------------------

    QString Folder() const { return m_folder; }
    QString RootFolder() const { return m_rootFolder; }
    int mode() const { return m_mode; }
    QString InitialFile() const { return m_initialFile; }
    // The column the list is sorted by: 0 Name, 1 Type, 2 Modified. One for
    // the whole run.
    static int SortColumn();
    static void SetSortColumn(int column);

    // Lists Folder again.
    void FillList();

public Q_SLOTS:
    // Cancel, Esc and the close box: nothing is chosen.
    void reject() override;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createControls();
    void updateControls();

    const ExplorerEntry *selectedEntry() const;
    QString entryPath(const ExplorerEntry &entry) const;
    bool mayRemoveHere() const;

    void ListView1SelectionChanged();
    void ListView1Click();
    void ListView1DblClick();
    void ListView1ColumnClick(int column);
    void btnActionClick();
    void Image1Click();
    void ToolButton8Click();   // Up
    void ToolButton9Click();   // New folder
    void ToolButton10Click();  // Remove
    void tbHelpClick();

    void showPreviewOf(const ExplorerEntry &entry);
    // The checks when the user accepted: overwrite question, lock prompt.
    // False keeps the window open.
    bool FormCloseChecks();

    QString m_folder;
    QString m_rootFolder;
    int m_mode = OpenMode;
    QString m_initialFile;
    bool m_accepted = false;

    // The stampel the example shows, as a window shows it (keyed out and
    // with smooth edges composed by the core), and its mark file.
    QImage m_previewImage;
    QString m_previewPath;

    QIcon m_folderIcon;
    QIcon m_textIcon;
    QIcon m_imageIcon;

    QAction *actUp = nullptr;
    QAction *actNewFolder = nullptr;
    QAction *actRemove = nullptr;
    QAction *actHelp = nullptr;
    QToolButton *ToolButton8 = nullptr;
    QToolButton *ToolButton9 = nullptr;
    QToolButton *ToolButton10 = nullptr;
    QToolButton *tbHelp = nullptr;
    QLineEdit *Edit1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QWidget *Panel4 = nullptr;
    TPreviewPicture *Image1 = nullptr;
    QLabel *lblPreviewError = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *btnAction = nullptr;
    QPushButton *btnCancel = nullptr;
};
