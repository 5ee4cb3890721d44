#pragma once

#include "burn/fileselection.h"
#include "burn/outputformat.h"
#include "burnwindows/exampleburner.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"
#include "platform/drives.h"

#include <QDialog>
#include <QImage>

#include <memory>

class ExampleButton;
class FolderFileModel;
class QAction;
class QComboBox;
class QDropEvent;
class QFileSystemModel;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMimeData;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolButton;
class QTimer;
class QTreeView;
class TBrandmerk;

// "Burn": where the user gathers the pictures to burn. Drives and folders on
// the left, the pictures of the chosen folder on the right, the selection
// below with an example of the stampel burnt into the picture last clicked.
// "Continue" asks for the output format and burns the selection into the
// destination folder, with a progress window; "Properties" reopens the burn
// wizard to change the stampel or the destination.
//
// The main window shows it modally for one burn session:
//
//     TfrmBranden window(this);
//     window.LoadBrandmerk(markFile);
//     window.SetDestination(folder);
//     window.exec();
//     keep(window.destination(), window.currentFolder());
//
// The folder tree opens at the program's current folder, and browsing makes
// the browsed folder the current one, so the next burn window starts there.
class TfrmBranden : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBranden(QWidget *parent = nullptr);
    ~TfrmBranden() override;

    // --- stampel and destination ----------------------------------------------

    // Loads the stampel to burn from a mark file and shows its name. A mark
    // file whose companion bitmap cannot be read is reported; what could be
    // read is burnt.
    void LoadBrandmerk(const QString &path);
    QString brandmerkFile() const { return m_brandmerkFile; }
    TBrandmerk *Brandmerk() const { return m_stampel.get(); }
    void SetDestination(const QString &folder);
    QString destination() const { return m_destination; }

    // --- folders -------------------------------------------------------------

    // The folder the tree shows (and whose pictures the file list lists).
    QString currentFolder() const { return m_currentFolder; }
    // Browses the tree to `folder` (on the drive that holds it), as a user
    // would; it becomes the program's current folder.
    void setCurrentFolder(const QString &folder);
    // Chooses drive `index` of the drive box as the user would; an
    // unreadable drive is reported and the box goes back.
    void chooseDrive(int index);
    const QList<Drives::Drive> &drives() const { return m_drives; }

    // --- the selection --------------------------------------------------------

    const FileSelection &selection() const { return m_selection; }
    // Appends a path unless the selection holds it already.
    bool AddToSelection(const QString &path);
    // The selected entries of the file list, in list order.
    void AddSelectedFiles();
    // Adds the pictures of a folder, with or without its subfolders.
    void ScanFolder(const QString &folder, bool subfolders);
    void removeSelectedEntries();
    void removeAllEntries();
    void UpdateImageCount();
    QString imageCountText() const;

    // --- the example ----------------------------------------------------------

    // Shows `file` burnt with the stampel in the example panel; an empty path
    // or a file that does not exist hides the example.
    void SelectExample(const QString &file);
    // Burns `file` for the example panel (on a thread of its own; the panel
    // follows when it is done). A file that cannot be read is reported as
    // damaged, and the example stays as it was.
    void PaintExample(const QString &file);
    QString exampleFile() const { return m_exampleFile; }
    // Whether an example is being burnt, and waiting until it is shown.
    bool exampleBusy() const;
    void waitForExample();
    bool exampleVisible() const;
    // Where the example lies in its panel, and the panel's size.
    QRect exampleGeometry() const;
    QSize examplePanelSize() const;
    // The example burnt at its own size; empty while there is none.
    const TSBitmap &examplePicture() const { return m_examplePicture; }
    // Opens the preview window ("Toon in origineel formaat") with the
    // example picture.
    void showPreview();

    // --- commands ---------------------------------------------------------------

    // Reopens the burn wizard at `page`, without its question on Cancel;
    // when finished, loads the stampel and takes the destination chosen.
    void RunWizard(int page);
    // "Continue": checks the selection and the destination, asks for the
    // output format (with the photo information and JPEG quality choices)
    // and burns.
    void actStartExecute();
    // Burns the selection in `format` with the progress window; `metadata`
    // and `keepJpegQuality` as BurnEngine takes them.
    void BurnFiles(OutputFormat format, MetadataPolicy metadata = MetadataPolicy::Keep, bool keepJpegQuality = false,
                   int quality = 0, int resize = 0);
    bool burning() const { return m_burning; }

    // Sets every command's enabled state. Runs whenever the program is idle.
    void UpdateActions();

    // Drops on the selection list: from the window's file list and folder
    // tree, and files and folders from other programs (text/uri-list).
    void dropOnSelection(const QMimeData *data, QObject *source);

Q_SIGNALS:
    // The example panel shows `file` burnt (the burn of a click, or of the
    // panel's new size).
    void exampleShown(const QString &file);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createControls();
    void createLayout();
    void fillDrives();
    void openAtCurrentFolder();
    void folderChosen(const QString &folder);
    void showDriveOf(const QString &folder);
    void revealCurrentFolder();
    void syncSelectionList();
    void fileListClicked();
    void selectionListClicked();
    void exampleReady();
    void placeExample();
    void askScan(const QStringList &folders);
    QString fileListPath(int row) const;
    void actHelpExecute();

    // The stampel, its mark file and the destination.
    std::unique_ptr<TBrandmerk> m_stampel;
    QString m_brandmerkFile;
    QString m_destination;
    QString m_currentFolder;

    FileSelection m_selection;
    QList<Drives::Drive> m_drives;
    int m_driveIndex = -1;

    ExampleBurner m_burner;
    QString m_exampleFile;
    QString m_examplePictureFile; // the file m_examplePicture was burnt from
    TSBitmap m_examplePicture;
    QImage m_exampleThumbnail;
    bool m_burning = false;
    bool m_revealPending = true;  // the tree follows the current folder until the user moves it
    QTimer *m_revealTimer = nullptr;
    bool m_reporting = false;     // an example error box is open

    QWidget *m_content = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *JvDriveCombo1 = nullptr;
    QTreeView *DirectoryListBox1 = nullptr;
    QListView *JvFileListBox1 = nullptr;
    QFileSystemModel *m_folderModel = nullptr;
    FolderFileModel *m_fileModel = nullptr;
    QLabel *Label2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QFrame *Panel10 = nullptr;
    ExampleButton *imgExample = nullptr;
    QImage m_emptyPicture;        // "empty.gif", behind the example
    QLineEdit *edtBrandmerk = nullptr;
    QLineEdit *edtDestination = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *Button1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *m_imageCount = nullptr;
    QLabel *m_note = nullptr;
    QSplitter *m_upperSplitter = nullptr;
    QSplitter *m_mainSplitter = nullptr;
    QSplitter *m_lowerSplitter = nullptr;

    QAction *actWizard = nullptr;
    QAction *actHelp = nullptr;
    QAction *actStart = nullptr;
    QAction *actClose = nullptr;
    QAction *actAddToSelection = nullptr;
    QAction *actShowFromFiles = nullptr;
    QAction *actRemoveFromSelection = nullptr;
    QAction *actShowFromSelection = nullptr;
    QAction *actScanFolder = nullptr;
};
