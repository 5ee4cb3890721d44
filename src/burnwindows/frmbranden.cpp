/*
 * The main burn window: the user browses drives and folders, gathers pictures into a selection,
 * sees one picture with the stampel burnt in, and starts a batch into a destination folder. The
 * folder tree feeds the file list through folderChosen. The file list, drops and folder scans all
 * feed one selection object, and ListBox1 mirrors it by appending. A click in either list asks the
 * background ExampleBurner for an example; its ready signal reaches exampleReady, which places a
 * scaled thumbnail in the panel. Action states are refreshed whenever the event loop is about to
 * block, and BurnFiles runs the engine synchronously with the progress dialog as its observer.
 */
#include "burnwindows/frmbranden.h"

#include "burn/burnengine.h"
#include "burnwindows/burnwindows.h"
#include "burnwindows/folderfilemodel.h"
#include "burnwindows/frmbranddialog.h"
#include "burnwindows/frmbrandwizard.h"
#include "burnwindows/frmformaatdialog.h"
#include "burnwindows/frmscanafbeelding.h"
#include "burnwindows/frmvoorbeeld.h"
#include "desktop/helpfile.h"
#include "model/brandmerk.h"
#include "model/imagefiles.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

// The example image: the burnt picture drawn to its size, a button that
// opens the preview (click, or Space when it has the focus).
class ExampleButton : public QAbstractButton
{
public:
    // The pointing cursor marks the picture as clickable, and strong focus lets Tab reach it, so
    // Space can click it as on any QAbstractButton.
    explicit ExampleButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The picture is drawn stretched to the whole button, so the caller sizes the button to the
    // picture; placeExample does this.
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        update();
    }

protected:
    // Nothing else in this paint marks focus, so the 2-pixel highlight frame, inset by one pixel
    // to stay inside the button, is the only focus cue.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_picture.isNull())
            painter.drawImage(rect(), m_picture);
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }

private:
    QImage m_picture;
};

namespace {

// The panel behind the example: "empty.gif" in its middle.
class ExamplePanel : public QFrame
{
public:
    void setBackground(const QImage &picture)
    {
        m_background = picture;
        update();
    }

protected:
    // The frame is drawn first, then the picture centred by integer halves; for example, a panel
    // 121 wide with a 40-wide picture gives x = 60 - 20 = 40.
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        if (m_background.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(width() / 2 - m_background.width() / 2, height() / 2 - m_background.height() / 2,
                          m_background);
    }

private:
    QImage m_background;
};

// Folders leave the tree as copies only: dragged to a file manager, a
// folder of photos must never be moved away by accident. (The file list's
// model offers copies only.)
class FolderTreeView : public QTreeView
{
protected:
    // The supported actions the view offers are ignored and only CopyAction is passed on.
    void startDrag(Qt::DropActions) override { QTreeView::startDrag(Qt::CopyAction); }
};

// The arrows of the four selection buttons: one arrow for one entry, two
// for all; down adds to the selection, up takes out of it.
QIcon arrowIcon(bool down, bool twice, const QColor &ink)
{
    // Both sizes are drawn in the same 16-unit space scaled by size/16, so the 32-pixel pixmap is
    // the same arrow at double resolution, and QIcon picks whichever fits best.
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        const auto arrow = [&](double x) {
            // A down arrow has its tip at y 13 and the triangle's base at y 5; an up arrow has its
            // tip at y 3 and its base at y 11.
            const double tip = down ? 13 : 3;
            const double base = down ? 5 : 11;
            painter.drawPolygon(QPolygonF({QPointF(x - 4, base), QPointF(x + 4, base), QPointF(x, tip)}));
            // The shaft is 2.4 wide, centred on x, and 3 units long: from y 2 down to the base for
            // a down arrow, and from the base at 11 to y 14 for an up arrow.
            painter.drawRect(QRectF(x - 1.2, down ? 2 : base, 2.4, down ? base - 2 : 14 - base));
        };
        // Each arrow spans x-4 to x+4, so the pair covers 0.5 to 8.5 and 7.5 to 15.5 and stays
        // within the 16-unit square.
        if (twice) {
            arrow(4.5);
            arrow(11.5);
        } else {
            arrow(8);
        }
        // The painter is ended before the pixmap is handed to the icon, so all drawing is
        // complete.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// These buttons show only an icon, so the hint doubles as the accessible name. Strong focus puts
// them in the tab chain that createLayout sets.
QToolButton *speedButton(const QString &name, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Only clicks are tied to the action, not its enabled state, which is why UpdateActions sets
// BitBtn1 by hand. Without auto-default no button turns default on focus, which keyPressEvent
// relies on.
QPushButton *actionButton(QAction *action, const QString &name)
{
    auto *button = new QPushButton(action->text());
    button->setObjectName(name);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

// Home and Network get their own icons; the other listed kinds leave the switch and get the
// generic drive icon.
QIcon driveIcon(Drives::Kind kind)
{
    QFileIconProvider icons;
    switch (kind) {
    case Drives::Home: return icons.icon(QFileIconProvider::Folder);
    case Drives::Network: return icons.icon(QFileIconProvider::Network);
    case Drives::Fixed:
    case Drives::Removable:
    case Drives::CdRom: break;
    }
    return icons.icon(QFileIconProvider::Drive);
}

} // namespace

// Actions come before controls because the controls attach them to context menus and buttons.
// Drives are listed before openAtCurrentFolder because showDriveOf looks the folder up in
// m_drives.
TfrmBranden::TfrmBranden(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Burn"));
    setSizeGripEnabled(true);
    createActions();
    createControls();
    createLayout();
    fillDrives();
    openAtCurrentFolder();
    UpdateImageCount();

    connect(&m_burner, &ExampleBurner::ready, this, &TfrmBranden::exampleReady);
    // With aboutToBlock, action states are recomputed each time the event loop goes idle, instead
    // of after every change that could affect them.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmBranden::UpdateActions);
    UpdateActions();
}

TfrmBranden::~TfrmBranden()
{
    // The idle hook goes first, so UpdateActions, which reads the child widgets, is not run on a
    // window being torn down.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    // The example's thread reads the stampel: it ends before the stampel goes.
    m_burner.clear();
    // Waiting here in the body matters because members such as m_stampel are destroyed only after
    // the body returns.
    m_burner.wait();
}

void TfrmBranden::createActions()
{
    // The generic lambda takes a member pointer or a lambda as its handler. Actions are children
    // of the window and live as long as it does.
    const auto makeAction = [this](const char *name, const QString &text, auto handler) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Properties opens the wizard on its stampel page.
    actWizard = makeAction("actWizard", QStringLiteral("Properties"),
                           [this] { RunWizard(TfrmBrandWizard::StampelPage); });
    actHelp = makeAction("actHelp", QStringLiteral("Help"), &TfrmBranden::actHelpExecute);
    actStart = makeAction("actStart", QStringLiteral("Continue"), &TfrmBranden::actStartExecute);
    actClose = makeAction("actClose", QStringLiteral("Close"), [this] { reject(); });
    actAddToSelection = makeAction("actAddToSelection", QStringLiteral("Toevoegen aan selectie"),
                                   &TfrmBranden::AddSelectedFiles);
    actShowFromFiles = makeAction("actShowFromFiles", QStringLiteral("Toon in origineel formaat"),
                                  &TfrmBranden::showPreview);
    actRemoveFromSelection = makeAction("actRemoveFromSelection", QStringLiteral("Verwijderen uit selectie"),
                                        &TfrmBranden::removeSelectedEntries);
    // With this shortcut context, Delete fires only while the focus is in ListBox1, the one widget
    // the action is added to, so Delete in the file list or tree removes nothing.
    actRemoveFromSelection->setShortcut(QKeySequence::Delete);
    actRemoveFromSelection->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Both show actions lead to showPreview, which shows whatever example the last click in either
    // list chose.
    actShowFromSelection = makeAction("actShowFromSelection", QStringLiteral("Toon in origineel formaat"),
                                      &TfrmBranden::showPreview);
    // A folder's pictures without dragging it, for the keyboard.
    actScanFolder = makeAction("actScanFolder", QStringLiteral("Add images of this folder..."),
                               [this] { askScan({m_currentFolder}); });
}

// Filters go on the views, their viewports and the tree's scroll bar, because key events reach the
// view, mouse and drag events reach the viewport, and the wheel may reach the scroll bar.
void TfrmBranden::createControls()
{
    m_content = new QWidget;
    Label1 = new QLabel(QStringLiteral("Select images for stampeling"));

    JvDriveCombo1 = new QComboBox;
    JvDriveCombo1->setObjectName(QStringLiteral("JvDriveCombo1"));
    JvDriveCombo1->setAccessibleName(QStringLiteral("Drive"));
    connect(JvDriveCombo1, &QComboBox::activated, this, &TfrmBranden::chooseDrive);

    m_folderModel = new QFileSystemModel(this);
    // Only folders are listed, without . and .., and the model is read-only, so nothing in the
    // tree renames or moves anything on disk.
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folderModel->setReadOnly(true);
    DirectoryListBox1 = new FolderTreeView;
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setAccessibleName(QStringLiteral("Folders"));
    DirectoryListBox1->setModel(m_folderModel);
    // Only the name column stays; size, type and date are hidden.
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setDragEnabled(true);
    DirectoryListBox1->setDragDropMode(QAbstractItemView::DragOnly);
    DirectoryListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DirectoryListBox1->addAction(actScanFolder);
    DirectoryListBox1->installEventFilter(this);
    DirectoryListBox1->viewport()->installEventFilter(this);
    DirectoryListBox1->verticalScrollBar()->installEventFilter(this);
    // The tree reads its folders on a thread of its own and adds and sorts
    // their rows a batch at a time, which moves the rows already shown: until
    // the user takes the tree in hand, the current folder is shown again
    // after every such change, once the event loop is idle.
    m_revealTimer = new QTimer(this);
    // A zero-interval single shot is restarted by each model signal in a burst, so the reveal runs
    // once after the pending events have been handled.
    m_revealTimer->setSingleShot(true);
    m_revealTimer->setInterval(0);
    connect(m_revealTimer, &QTimer::timeout, this, &TfrmBranden::revealCurrentFolder);
    // Reveals are queued only while m_revealPending is set; the tree's event filter clears it on
    // the first press, key or wheel.
    const auto revealLater = [this] {
        if (m_revealPending)
            m_revealTimer->start();
    };
    connect(m_folderModel, &QFileSystemModel::directoryLoaded, this, revealLater);
    connect(m_folderModel, &QAbstractItemModel::rowsInserted, this, revealLater);
    connect(m_folderModel, &QAbstractItemModel::layoutChanged, this, revealLater);
    // Any change of the tree's current row, by click, key or revealCurrentFolder, updates the file
    // list; the invalid index that chooseDrive sets is skipped.
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    folderChosen(m_folderModel->filePath(current));
            });

    m_fileModel = new FolderFileModel(this);
    JvFileListBox1 = new QListView;
    JvFileListBox1->setObjectName(QStringLiteral("JvFileListBox1"));
    JvFileListBox1->setAccessibleName(QStringLiteral("Images in the folder"));
    JvFileListBox1->setModel(m_fileModel);
    // Three columns that fill from top to bottom, as many as the folder needs
    // side by side, scrolled sideways.
    JvFileListBox1->setViewMode(QListView::ListMode);
    JvFileListBox1->setFlow(QListView::TopToBottom);
    JvFileListBox1->setWrapping(true);
    // Adjust lays the items out again on every resize; the grid size that the viewport's resize
    // filter sets gives the three columns.
    JvFileListBox1->setResizeMode(QListView::Adjust);
    JvFileListBox1->setUniformItemSizes(true);
    // Extended selection allows Shift and Ctrl ranges; AddSelectedFiles adds every selected row.
    JvFileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    JvFileListBox1->setDragEnabled(true);
    JvFileListBox1->setDragDropMode(QAbstractItemView::DragOnly);
    JvFileListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *fileSeparator = new QAction(this);
    fileSeparator->setSeparator(true);
    JvFileListBox1->addActions({actAddToSelection, fileSeparator, actShowFromFiles});
    // The slot ignores the clicked index and adds the whole current selection.
    connect(JvFileListBox1, &QListView::doubleClicked, this, &TfrmBranden::AddSelectedFiles);
    JvFileListBox1->installEventFilter(this);
    JvFileListBox1->viewport()->installEventFilter(this);

    // The arrows take the button-text colour of the palette the window has when the arrows are
    // drawn here.
    const QColor ink = palette().color(QPalette::ButtonText);
    Label2 = new QLabel(QStringLiteral("Selected images"));
    SpeedButton1 = speedButton(QStringLiteral("SpeedButton1"), QStringLiteral("Select image"),
                               arrowIcon(true, false, ink));
    SpeedButton2 = speedButton(QStringLiteral("SpeedButton2"), QStringLiteral("Select all images"),
                               arrowIcon(true, true, ink));
    SpeedButton3 = speedButton(QStringLiteral("SpeedButton3"), QStringLiteral("Remove from selection"),
                               arrowIcon(false, false, ink));
    SpeedButton4 = speedButton(QStringLiteral("SpeedButton4"), QStringLiteral("Remove all from selection"),
                               arrowIcon(false, true, ink));
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmBranden::AddSelectedFiles);
    // Select, add, then deselect: every file of the folder joins the selection and none stays
    // selected in the file list.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        JvFileListBox1->selectAll();
        AddSelectedFiles();
        JvFileListBox1->clearSelection();
    });
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmBranden::removeSelectedEntries);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmBranden::removeAllEntries);

    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("Selected images"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *selectionSeparator = new QAction(this);
    selectionSeparator->setSeparator(true);
    ListBox1->addActions({actRemoveFromSelection, selectionSeparator, actShowFromSelection});
    // Only the viewport accepts drops; the event filter handles DragEnter, DragMove and Drop
    // there.
    ListBox1->viewport()->setAcceptDrops(true);
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);

    // The typed pointer is kept so setBackground can be called, while Panel10 holds it as a plain
    // frame.
    auto *panel = new ExamplePanel;
    Panel10 = panel;
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setFrameShape(QFrame::StyledPanel);
    Panel10->setMinimumSize(120, 120);
    Panel10->installEventFilter(this);
    // empty.gif is looked for in the program folder; when it is missing or fails to load, the
    // panel stays plain and m_emptyPicture stays null.
    const QString empty = QDir(Files::programFolder()).filePath(QStringLiteral("empty.gif"));
    if (QFileInfo::exists(empty)) {
        try {
            TSBitmap picture;
            LoadGraphic(empty, picture);
            m_emptyPicture = picture.toImage();
            panel->setBackground(m_emptyPicture);
        } catch (const StampelError &) {
            // Only a picture behind the example: the panel stays plain.
        }
    }
    // The button is a child of the panel and belongs to no layout: placeExample sets its geometry
    // by hand. It stays hidden until SelectExample finds an existing file.
    imgExample = new ExampleButton(Panel10);
    imgExample->setObjectName(QStringLiteral("imgExample"));
    imgExample->setToolTip(QStringLiteral("Toon in origineel formaat"));
    imgExample->setAccessibleName(QStringLiteral("Toon in origineel formaat"));
    imgExample->hide();
    connect(imgExample, &QAbstractButton::clicked, this, &TfrmBranden::showPreview);

    edtBrandmerk = new QLineEdit;
    edtBrandmerk->setObjectName(QStringLiteral("edtBrandmerk"));
    // Both fields are read-only: they change only through LoadBrandmerk and SetDestination, which
    // RunWizard calls after the wizard is accepted.
    edtBrandmerk->setReadOnly(true);
    edtBrandmerk->setAccessibleName(QStringLiteral("Stampel:"));
    edtDestination = new QLineEdit;
    edtDestination->setObjectName(QStringLiteral("edtDestination"));
    edtDestination->setReadOnly(true);
    edtDestination->setAccessibleName(QStringLiteral("Save in:"));

    BitBtn2 = actionButton(actWizard, QStringLiteral("BitBtn2"));
    Button2 = actionButton(actHelp, QStringLiteral("Button2"));
    BitBtn1 = actionButton(actStart, QStringLiteral("BitBtn1"));
    Button1 = actionButton(actClose, QStringLiteral("Button1"));

    // The count sits on the left and the note takes the rest of the bar, with stretch factor 1.
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_imageCount = new QLabel;
    m_imageCount->setObjectName(QStringLiteral("lblImageCount"));
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("lblNote"));
    StatusBar1->addWidget(m_imageCount);
    StatusBar1->addWidget(m_note, 1);
}

void TfrmBranden::createLayout()
{
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(JvDriveCombo1);
    leftLayout->addWidget(DirectoryListBox1, 1);

    m_upperSplitter = new QSplitter(Qt::Horizontal);
    m_upperSplitter->addWidget(left);
    m_upperSplitter->addWidget(JvFileListBox1);
    m_upperSplitter->setStretchFactor(1, 1);
    // The stretch factor gives any extra width to the file list; 260 and 600 are only the starting
    // widths.
    m_upperSplitter->setSizes({260, 600});

    // The label and the four buttons ride on the bar between the upper and
    // the lower area: moving the bar moves them with it.
    auto *lower = new QWidget;
    // The header row puts the label left and, after a stretch, the four arrow buttons to the
    // right.
    auto *header = new QHBoxLayout;
    header->addWidget(Label2);
    header->addStretch();
    for (QToolButton *button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        header->addWidget(button);
    m_lowerSplitter = new QSplitter(Qt::Horizontal);
    m_lowerSplitter->addWidget(ListBox1);
    m_lowerSplitter->addWidget(Panel10);
    m_lowerSplitter->setStretchFactor(0, 1);
    m_lowerSplitter->setStretchFactor(1, 1);
    // Starting widths of 600 for the selection list and 218 for the example panel.
    m_lowerSplitter->setSizes({600, 218});
    // Both grow with the window (the example gets larger on a maximized
    // window), in the proportion the user left between them.
    m_lowerSplitter->installEventFilter(this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(header);
    lowerLayout->addWidget(m_lowerSplitter, 1);

    m_mainSplitter = new QSplitter(Qt::Vertical);
    m_mainSplitter->addWidget(m_upperSplitter);
    m_mainSplitter->addWidget(lower);
    // Starting heights of 300 for the upper area and 260 for the lower one.
    m_mainSplitter->setSizes({300, 260});

    auto *fields = new QGridLayout;
    auto *stampelLabel = new QLabel(QStringLiteral("Stampel:"));
    // The buddies tie each caption to its read-only field.
    stampelLabel->setBuddy(edtBrandmerk);
    auto *destinationLabel = new QLabel(QStringLiteral("Save in:"));
    destinationLabel->setBuddy(edtDestination);
    fields->addWidget(stampelLabel, 0, 0);
    fields->addWidget(edtBrandmerk, 0, 1);
    fields->addWidget(destinationLabel, 1, 0);
    fields->addWidget(edtDestination, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(Button1);

    auto *content = new QVBoxLayout(m_content);
    content->addWidget(Label1);
    content->addWidget(m_mainSplitter, 1);
    content->addLayout(fields);
    content->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    // No outer margins or spacing, so the status bar reaches the window's edges; the content
    // widget's own layout keeps the default margins.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content, 1);
    layout->addWidget(StatusBar1);
    resize(900, 680);

    // Tab goes as the eye reads: drives, folders, files, the four buttons,
    // the selection, the example, the fields, the buttons.
    const QList<QWidget *> order = {JvDriveCombo1, DirectoryListBox1, JvFileListBox1, SpeedButton1, SpeedButton2,
                                    SpeedButton3, SpeedButton4, ListBox1, imgExample, edtBrandmerk, edtDestination,
                                    BitBtn2, Button2, BitBtn1, Button1};
    // Each widget is chained to the next one: 15 widgets give 14 setTabOrder calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// --- stampel and destination ---------------------------------------------------

void TfrmBranden::LoadBrandmerk(const QString &path)
{
    m_brandmerkFile = path;
    // stampelDisplayName turns the path into the text the field shows.
    edtBrandmerk->setText(stampelDisplayName(path));
    // The example's thread may still be reading the old stampel.
    m_burner.clear();
    // Once wait returns, the burner no longer reads the object, so LoadFromFile can refill it in
    // place. The object itself is kept, so m_stampel.get() stays the pointer PaintExample hands to
    // the burner.
    m_burner.wait();
    // The stampel object is made once, on the first load, and reused for every later one.
    if (!m_stampel)
        m_stampel = std::make_unique<TBrandmerk>();
    try {
        m_stampel->LoadFromFile(path);
    } catch (const StampelError &error) {
        burnMessage(this, QMessageBox::Critical, error.message());
    }
    // The current example is requested again, now with the new stampel.
    if (!m_exampleFile.isEmpty())
        SelectExample(m_exampleFile);
}

void TfrmBranden::SetDestination(const QString &folder)
{
    // No check here: actStartExecute tests the folder and offers to create it.
    m_destination = folder;
    edtDestination->setText(folder);
}

// --- drives and folders ------------------------------------------------------------

void TfrmBranden::fillDrives()
{
    // The combo's rows match m_drives index for index; chooseDrive and showDriveOf rely on that.
    m_drives = Drives::list();
    JvDriveCombo1->clear();
    for (const Drives::Drive &drive : std::as_const(m_drives)) {
        // The root alone when the name is the root; otherwise both, e.g. name "Data" and root
        // "D:/" show as "Data (D:/)".
        const QString text = drive.name == drive.root ? drive.root
                                                      : QStringLiteral("%1 (%2)").arg(drive.name, drive.root);
        JvDriveCombo1->addItem(driveIcon(drive.kind), text);
    }
}

void TfrmBranden::openAtCurrentFolder()
{
    // folderChosen sets the process's current directory, so this opens where the last burn window
    // of the run was left.
    setCurrentFolder(QDir::currentPath());
}

void TfrmBranden::showDriveOf(const QString &folder)
{
    // A negative index means no listed drive holds the folder, and nothing changes.
    const int index = Drives::driveOf(m_drives, folder);
    if (index < 0)
        return;
    // The tree's root is reset only when the drive changes, so the tree is not reloaded for
    // another folder on the same drive.
    if (index != m_driveIndex) {
        m_driveIndex = index;
        const QString root = m_drives.at(index).root;
        DirectoryListBox1->setRootIndex(m_folderModel->setRootPath(root));
    }
    JvDriveCombo1->setCurrentIndex(index);
}

void TfrmBranden::setCurrentFolder(const QString &folder)
{
    // Absolute and cleaned, so the path compares equal to the model's paths: relative
    // "photos/../pics" in /home/u becomes /home/u/pics.
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    showDriveOf(clean);
    // The tree's root itself has no entry of its own in the tree.
    folderChosen(clean);
    // A first try at once; if the model does not know the folder yet, the model signals run
    // revealLater, which tries again.
    revealCurrentFolder();
}

void TfrmBranden::revealCurrentFolder()
{
    const QModelIndex index = m_folderModel->index(m_currentFolder);
    // An invalid index (the model may not have the path yet) or the tree's root, which has no row,
    // leaves the tree as it is.
    if (!index.isValid() || index == DirectoryListBox1->rootIndex())
        return;
    // Setting the current index fires currentChanged and so folderChosen, which returns at once
    // for the same folder.
    if (DirectoryListBox1->currentIndex() != index)
        DirectoryListBox1->setCurrentIndex(index);
    // At the top, its subfolders below it: the next places to go.
    DirectoryListBox1->expand(index);
    DirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void TfrmBranden::chooseDrive(int index)
{
    // Indexes outside m_drives, such as -1, are ignored.
    if (index < 0 || index >= m_drives.size())
        return;
    const Drives::Drive &drive = m_drives.at(index);
    // An unreadable drive is reported and the combo goes back to the drive shown before.
    if (!Drives::readable(drive)) {
        burnMessage(this, QMessageBox::Critical, QStringLiteral("Unable to read drive %1.").arg(drive.root));
        JvDriveCombo1->setCurrentIndex(m_driveIndex);
        return;
    }
    m_driveIndex = index;
    DirectoryListBox1->setRootIndex(m_folderModel->setRootPath(drive.root));
    JvDriveCombo1->setCurrentIndex(index);
    // No folder row is current; the root itself is chosen, since it has no row of its own.
    DirectoryListBox1->setCurrentIndex(QModelIndex());
    folderChosen(drive.root);
}

void TfrmBranden::folderChosen(const QString &folder)
{
    // Choosing the same folder again neither reloads the file list nor sets the directory again.
    if (folder == m_currentFolder)
        return;
    m_currentFolder = folder;
    // The file model lists the new folder's pictures.
    m_fileModel->setFolder(folder);
    // The next burn window of this run opens where this one was left.
    QDir::setCurrent(folder);
}

// --- the selection ----------------------------------------------------------------

bool TfrmBranden::AddToSelection(const QString &path)
{
    // When the selection object does not take the path, false is returned and the list is left as
    // it is. The image count is not refreshed here; the caller does that.
    if (!m_selection.AddToSelection(path))
        return false;
    syncSelectionList();
    return true;
}

// The list shows the selection: entries are only ever appended to it, and
// taken out of both at once.
void TfrmBranden::syncSelectionList()
{
    const QStringList &files = m_selection.files();
    // New entries are appended from the list's count onward: a list of 3 rows with 5 files gets
    // files 3 and 4. Updates are off during the batch, so the list repaints once rather than per
    // row.
    if (ListBox1->count() < files.size()) {
        ListBox1->setUpdatesEnabled(false);
        for (qsizetype i = ListBox1->count(); i < files.size(); ++i)
            ListBox1->addItem(files.at(i));
        ListBox1->setUpdatesEnabled(true);
    }
}

QString TfrmBranden::fileListPath(int row) const
{
    return m_fileModel->filePath(row);
}

void TfrmBranden::AddSelectedFiles()
{
    // selectedIndexes comes in the order of selecting; sorting adds files in list order, so
    // Ctrl-clicking row 7 and then row 2 adds 2 before 7.
    QList<int> rows;
    for (const QModelIndex &index : JvFileListBox1->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    for (int row : std::as_const(rows))
        m_selection.AddToSelection(fileListPath(row));
    syncSelectionList();
    UpdateImageCount();
}

void TfrmBranden::ScanFolder(const QString &folder, bool subfolders)
{
    // A scan can take long, so the wait cursor shows meanwhile. The count is refreshed by the
    // caller, askScan.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_selection.ScanFolder(folder, subfolders);
    syncSelectionList();
    QApplication::restoreOverrideCursor();
}

void TfrmBranden::removeSelectedEntries()
{
    // Rows are removed from the highest down, because removing row 1 first would turn row 4 into
    // row 3. Row i of the list and entry i of the selection are removed together, which keeps the
    // two aligned.
    QList<int> rows;
    for (QListWidgetItem *item : ListBox1->selectedItems())
        rows << ListBox1->row(item);
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : std::as_const(rows)) {
        m_selection.removeAt(row);
        delete ListBox1->takeItem(row);
    }
    UpdateImageCount();
}

void TfrmBranden::removeAllEntries()
{
    // Both are emptied at once, which keeps them aligned for syncSelectionList.
    m_selection.clear();
    ListBox1->clear();
    UpdateImageCount();
}

void TfrmBranden::UpdateImageCount()
{
    m_imageCount->setText(imageCountText());
}

QString TfrmBranden::imageCountText() const
{
    return QStringLiteral("Number of images:  %1").arg(m_selection.count());
}

// One question covers every folder, and its answer applies to all of them; an empty list asks
// nothing.
void TfrmBranden::askScan(const QStringList &folders)
{
    if (folders.isEmpty())
        return;
    TfrmScanAfbeelding question(this);
    const TfrmScanAfbeelding::Choice choice = question.Execute();
    if (choice == TfrmScanAfbeelding::Cancelled)
        return;
    for (const QString &folder : folders)
        ScanFolder(folder, choice == TfrmScanAfbeelding::WithSubfolders);
    UpdateImageCount();
}

// Runs after the drop has finished. The note is cleared first, so it speaks only of this drop.
// From the file list the current selection, which is what was dragged, is added; from the tree,
// the current folder is offered for a scan.
void TfrmBranden::dropOnSelection(const QMimeData *data, QObject *source)
{
    m_note->clear();
    if (source == JvFileListBox1) {
        AddSelectedFiles();
    } else if (source == DirectoryListBox1) {
        askScan({m_currentFolder});
    } else if (data && data->hasUrls()) {
        // From a file manager: pictures join as from the file list, folders
        // as from the folder tree, in the order they come.
        QStringList folders;
        int skipped = 0;
        for (const QUrl &url : data->urls()) {
            // Non-local URLs are passed over without being counted.
            if (!url.isLocalFile())
                continue;
            const QFileInfo info(url.toLocalFile());
            const QString path = QDir::cleanPath(info.absoluteFilePath());
            if (info.isDir())
                folders << path;
            else if (FileSelection::IsPictureFile(path))
                m_selection.AddToSelection(path);
            else
                ++skipped;
        }
        // The dropped pictures show in the list before the scan question comes up; the folders are
        // scanned after it.
        syncSelectionList();
        askScan(folders);
        // Two skipped files read "2 dropped files were left out: not a picture."
        if (skipped > 0)
            m_note->setText(QStringLiteral("%1 dropped %2 left out: not a picture.")
                                .arg(skipped)
                                .arg(skipped == 1 ? QStringLiteral("file was") : QStringLiteral("files were")));
    }
    UpdateImageCount();
}

// --- the example ----------------------------------------------------------------

void TfrmBranden::fileListClicked()
{
    const QModelIndex current = JvFileListBox1->currentIndex();
    // The example follows the file list's current row only when that row is also selected, so
    // Ctrl-clicking a file out of the selection clears the example.
    if (current.isValid() && JvFileListBox1->selectionModel()->isSelected(current))
        SelectExample(fileListPath(current.row()));
    else
        SelectExample(QString());
}

void TfrmBranden::selectionListClicked()
{
    QListWidgetItem *current = ListBox1->currentItem();
    // With no current row, the example is cleared.
    SelectExample(current ? current->text() : QString());
}

void TfrmBranden::SelectExample(const QString &file)
{
    // m_exampleFile is set even to an empty or missing path, which hides the button and drops the
    // burner's pending work.
    m_exampleFile = file;
    const bool exists = !file.isEmpty() && QFileInfo::exists(file);
    imgExample->setVisible(exists);
    if (exists)
        PaintExample(file);
    else
        m_burner.clear();
}

void TfrmBranden::PaintExample(const QString &file)
{
    // The stampel pointer, the file, the panel's width and the pixel ratio go to the burner; its
    // ready signal brings the result to exampleReady.
    m_burner.request(m_stampel.get(), file, Panel10->width(), devicePixelRatio());
}

bool TfrmBranden::exampleBusy() const
{
    return m_burner.busy();
}

void TfrmBranden::waitForExample()
{
    // Blocks until the burner is done, then takes the result at once, so the picture is set when
    // this returns, without waiting for the ready signal.
    m_burner.wait();
    exampleReady();
}

bool TfrmBranden::exampleVisible() const
{
    // Relative to the panel, so this answers whether the button is shown within the panel even
    // while the window itself is hidden.
    return imgExample->isVisibleTo(Panel10);
}

QRect TfrmBranden::exampleGeometry() const
{
    return imgExample->geometry();
}

QSize TfrmBranden::examplePanelSize() const
{
    return Panel10->size();
}

void TfrmBranden::exampleReady()
{
    std::optional<ExampleBurner::Result> result = m_burner.takeResult();
    // No result waiting: nothing to place.
    if (!result)
        return;
    if (!result->error.isEmpty()) {
        // One box at a time, however fast the user clicks through damaged
        // files.
        if (m_reporting)
            return;
        // The picture shown before stays the example: whatever paints the
        // example again (another stampel from the wizard) paints that one,
        // not the damaged file, which was said once.
        if (m_exampleFile == result->path)
            m_exampleFile = m_examplePictureFile;
        // m_reporting stays set while the box is up, so further error results arriving before it
        // closes are dropped without a box.
        m_reporting = true;
        burnMessage(this, QMessageBox::Critical, QStringLiteral("Selected image is damaged and can not be used."),
                    QMessageBox::Ok, result->error);
        m_reporting = false;
        return;
    }
    // Picture, path and thumbnail are kept together; placeExample reuses the thumbnail when its
    // size already fits.
    m_examplePicture = std::move(result->picture);
    m_examplePictureFile = result->path;
    m_exampleThumbnail = result->thumbnail;
    placeExample();
    Q_EMIT exampleShown(m_examplePictureFile);
}

// The fit rule, centred by integer halves in the panel.
void TfrmBranden::placeExample()
{
    // Nothing is placed before the first example has arrived.
    if (m_examplePicture.isEmpty())
        return;
    const QSize shown = exampleSize(QSize(m_examplePicture.width(), m_examplePicture.height()), Panel10->width());
    // The device size is the shown size times the pixel ratio: 200×150 at ratio 1.5 gives 300×225
    // pixels.
    const QSize device = shown * devicePixelRatio();
    // The picture is shrunk again only when the size no longer matches, e.g. after the panel was
    // resized.
    if (m_exampleThumbnail.size() != device)
        m_exampleThumbnail = ExampleBurner::shrink(m_examplePicture, device);
    // With the pixel ratio set, the painter draws the thumbnail at its logical size.
    m_exampleThumbnail.setDevicePixelRatio(devicePixelRatio());
    imgExample->setPicture(m_exampleThumbnail);
    imgExample->setGeometry(Panel10->width() / 2 - shown.width() / 2, Panel10->height() / 2 - shown.height() / 2,
                            shown.width(), shown.height());
}

void TfrmBranden::showPreview()
{
    // No example, or the file has gone since: no preview.
    if (m_exampleFile.isEmpty() || !QFileInfo::exists(m_exampleFile))
        return;
    // A click may have just asked for a new example; the preview waits for it, with the wait
    // cursor, so it shows the file that was clicked.
    if (m_burner.busy()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitForExample();
        QApplication::restoreOverrideCursor();
    }
    // After a damaged file the kept picture belongs to another file, and nothing is shown.
    if (m_examplePicture.isEmpty() || m_examplePictureFile != m_exampleFile)
        return;
    TfrmVoorbeeld::instance(this)->ShowPicture(m_examplePicture);
}

// --- commands -----------------------------------------------------------------------

void TfrmBranden::RunWizard(int page)
{
    // The wizard starts from the current stampel and destination, on the given page; cancelling it
    // changes nothing, while accepting it loads both again, changed or not.
    TfrmBrandWizard wizard(this);
    wizard.SetBrandmerkFile(m_brandmerkFile);
    wizard.SetDestinationFolder(m_destination);
    wizard.SetPage(page);
    wizard.SetConfirmAbort(false);
    if (!wizard.Execute())
        return;
    LoadBrandmerk(wizard.BrandmerkFile());
    SetDestination(wizard.GetDestinationFolder());
}

void TfrmBranden::actHelpExecute()
{
    // Without a help file nothing happens.
    if (HelpFile)
        HelpFile->ShowTopic(QStringLiteral("06"));
}

void TfrmBranden::actStartExecute()
{
    // A second start while a batch runs is ignored.
    if (m_burning)
        return;
    if (m_selection.isEmpty()) {
        burnMessage(this, QMessageBox::Critical, QStringLiteral("No images selected for burning"));
        return;
    }
    // isDir is false both for a missing path and for a file; the user may have the folder created,
    // and CreateFolderPath reports why it could not.
    if (!QFileInfo(m_destination).isDir()) {
        const auto answer = burnMessage(this, QMessageBox::Information,
                                        QStringLiteral("Directory %1 does not exist. Create?").arg(m_destination),
                                        QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        QString why;
        if (!CreateFolderPath(m_destination, &why)) {
            burnMessage(this, QMessageBox::Critical, QStringLiteral("Unable to create directory %1").arg(why));
            return;
        }
    }
    TfrmFormaatDialog dialog(this);
    // Cancelling the format dialog burns nothing.
    if (dialog.Execute())
        BurnFiles(dialog.FileFormat(), dialog.metadataPolicy(), dialog.keepJpegQuality(), dialog.quality(),
                  dialog.resizeLongerSide());
}

void TfrmBranden::BurnFiles(OutputFormat format, MetadataPolicy metadata, bool keepJpegQuality, int quality,
                            int resize)
{
    // Guarded again because BurnFiles can also be called directly.
    if (m_burning)
        return;
    if (!m_stampel) {
        burnMessage(this, QMessageBox::Critical, QStringLiteral("No stampel selected for burning"));
        return;
    }
    // While the batch runs the window only repaints: no second batch, no
    // other stampel, no closing. The progress window takes the input.
    m_burning = true;
    m_content->setEnabled(false);
    // The destructor runs on every way out of BurnFiles, exceptions included, and re-enables the
    // window. Declared before the engine and the progress window, it runs after both are
    // destroyed.
    struct Done
    {
        TfrmBranden *window;
        ~Done()
        {
            window->m_burning = false;
            window->m_content->setEnabled(true);
        }
    } done{this};

    BurnEngine engine(*m_stampel);
    engine.setDestination(m_destination);
    engine.setFormat(format);
    engine.setMetadataPolicy(metadata);
    // The JPEG quality is kept only when nothing is resized: keep true with resize 1600 passes
    // false.
    engine.setKeepJpegQuality(keepJpegQuality && resize == 0);
    engine.setQuality(quality);
    engine.setResize(resize);
    // The engine runs synchronously on this thread; the progress window observes it and is given
    // the engine, so a confirmed Cancel stops this batch.
    TfrmBrandDialog progress(this);
    progress.setEngine(&engine);
    progress.show();
    BurnResult result;
    // Errors become a Failed result, so the switch below handles every outcome.
    try {
        result = engine.run(m_selection.files(), &progress);
    } catch (const StampelError &error) {
        result.status = BurnResult::Failed;
        result.error = error.message();
    } catch (const std::exception &error) {
        result.status = BurnResult::Failed;
        // The exception's text is read in the local 8-bit encoding.
        result.error = QStringLiteral("Unable to burn: %1").arg(QString::fromLocal8Bit(error.what()));
    }
    // Completed lets the progress window finish with its own message; Failed hides it and shows
    // the error over this window; Cancelled hides it silently.
    switch (result.status) {
    case BurnResult::Completed:
        progress.Finish();
        break;
    case BurnResult::Failed:
        progress.hide();
        burnMessage(this, QMessageBox::Critical, result.error);
        break;
    case BurnResult::Cancelled:
        progress.hide();
        break;
    }
}

void TfrmBranden::UpdateActions()
{
    // The example file is checked on disk each time, so a file deleted meanwhile disables both
    // show actions at the next idle.
    const bool exampleExists = !m_exampleFile.isEmpty() && QFileInfo::exists(m_exampleFile);
    // Start needs a selection and no running batch.
    actStart->setEnabled(!m_selection.isEmpty() && !m_burning);
    // The button is kept in step by hand, because actionButton links only its clicks to the
    // action.
    BitBtn1->setEnabled(actStart->isEnabled());
    actAddToSelection->setEnabled(JvFileListBox1->selectionModel()->hasSelection());
    actRemoveFromSelection->setEnabled(!ListBox1->selectedItems().isEmpty());
    actShowFromFiles->setEnabled(exampleExists);
    actShowFromSelection->setEnabled(exampleExists);
}

// --- events -----------------------------------------------------------------------------

void TfrmBranden::keyPressEvent(QKeyEvent *event)
{
    // Only plain Escape is taken. During a batch it is swallowed; otherwise the window closes only
    // after a Yes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (m_burning)
            return;
        const auto answer = burnMessage(this, QMessageBox::Question,
                                        QStringLiteral("Do you wish to abort the burning process?"),
                                        QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            reject();
        return;
    }
    // The window has no default button (Enter in its lists must not start a
    // burn), so Enter presses the button that has the focus, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Without a focused, enabled button, Enter goes on to QDialog's own handling.
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && button->isEnabled()) {
            event->accept();
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TfrmBranden::closeEvent(QCloseEvent *event)
{
    // While a batch runs, the close is refused.
    if (m_burning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfrmBranden::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Sizes 600 and 218 give an example part of 218/818, about 0.27; a new width of 1000 then
    // gives 267 for the example and 733 for the list.
    if (watched == m_lowerSplitter && type == QEvent::Resize) {
        // Seen before the splitter resizes: its parts still have the sizes
        // the user left.
        const QList<int> sizes = m_lowerSplitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // Only with both parts present, a non-zero total and a visible example; a collapsed
        // example stays collapsed.
        if (sizes.size() == 2 && total > 0 && sizes.value(1) > 0) {
            const double examplePart = double(sizes.value(1)) / total;
            // The proportion is applied after the splitter has finished its own resize.
            QTimer::singleShot(0, this, [this, examplePart] {
                const QList<int> now = m_lowerSplitter->sizes();
                const int width = now.value(0) + now.value(1);
                const int example = qRound(width * examplePart);
                m_lowerSplitter->setSizes({width - example, example});
            });
        }
        // Returning false lets the splitter resize as usual.
        return false;
    }
    if (watched == ListBox1->viewport()) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // Drags from this window's two views or with URLs are accepted, always as copies;
            // returning true keeps the list's own drag handling from seeing them.
            const bool ours = drag->source() == JvFileListBox1 || drag->source() == DirectoryListBox1;
            if (ours || drag->mimeData()->hasUrls()) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        if (type == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The drag's own loop is still running: the scan question comes
            // up once the drop is done.
            const QMimeData *data = drop->mimeData();
            // The drag owns its data, which is gone once the drop returns, so the formats and URLs
            // are copied, and the shared pointer keeps the copy alive until the queued call runs.
            auto copy = std::make_shared<QMimeData>();
            for (const QString &format : data->formats())
                copy->setData(format, data->data(format));
            if (data->hasUrls())
                copy->setUrls(data->urls());
            QObject *source = drop->source();
            // The source pointer is only compared with the two views, never used otherwise.
            QTimer::singleShot(0, this, [this, copy, source] { dropOnSelection(copy.get(), source); });
            return true;
        }
        // Queued, so the list handles the release first and its current item is already updated;
        // the event itself goes on to the list.
        if (type == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, &TfrmBranden::selectionListClicked);
    } else if (watched == ListBox1) {
        // After a key has moved the current item, the example follows it.
        if (type == QEvent::KeyRelease)
            selectionListClicked();
    } else if (watched == JvFileListBox1->viewport()) {
        if (type == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, &TfrmBranden::fileListClicked);
        if (type == QEvent::Resize) {
            // Three columns across the list.
            const int width = std::max(60, JvFileListBox1->viewport()->width() / 3);
            // The icon height (at least 16), plus any font height over 16, plus 6: an icon of 16
            // with a font of 19 gives 25.
            const int height = std::max(JvFileListBox1->iconSize().height(), 16)
                               + std::max(0, fontMetrics().height() - 16) + 6;
            JvFileListBox1->setGridSize(QSize(width, height));
        }
    } else if (watched == JvFileListBox1) {
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter adds, as a double click does.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                AddSelectedFiles();
                // Consumed, so neither the list nor the window's Enter handling acts on it as
                // well.
                return true;
            }
        }
        // Keyboard moves through the files update the example as clicks do.
        if (type == QEvent::KeyRelease)
            fileListClicked();
    } else if (watched == DirectoryListBox1 || watched == DirectoryListBox1->viewport()
               || watched == DirectoryListBox1->verticalScrollBar()) {
        // The user takes the tree in hand: it stays where they put it.
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Wheel)
            m_revealPending = false;
    } else if (watched == Panel10 && type == QEvent::Resize) {
        // A panel resize places the example again, shrinking a new thumbnail if its size changed.
        placeExample();
    }
    // Events not handled above go on to QDialog's filter.
    return QDialog::eventFilter(watched, event);
}
