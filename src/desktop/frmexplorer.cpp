/*
 * Runs the stampel browser: a modal dialog that lists the folders and mark files of one folder,
 * previews the selected stampel and returns a path to open or to save under. The caller sets it up
 * with SetMode and SetFolder or SetInitialFile, then calls Execute. The first folder set becomes
 * the root that Go Up and Remove stay within. FillList reads entries through listExplorerFolder
 * and wraps each in an ExplorerItem that sorts by explorerLess; selection changes drive
 * updateControls and the preview. Accepting goes through done, which runs FormCloseChecks
 * (overwrite question when saving, edit-lock prompt when opening) before closing, and m_accepted
 * carries the outcome back to Execute.
 */
#include "desktop/frmexplorer.h"

#include "desktop/appresources.h"
#include "desktop/editorresources.h"
#include "desktop/explorerentries.h"
#include "desktop/frmbrandmerkexample.h"
#include "desktop/frmbrandmerklock.h"
#include "desktop/helpfile.h"
#include "model/brandmerk.h"
#include "model/imagefiles.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/inifile.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The sort column is the program's, not one window's: the next browser of
// the run opens sorted the way the user left the last one.
int g_sortColumn = 0;

// The example's panel, in pixels.
constexpr int kPanelWidth = 89;
constexpr int kPanelHeight = 81;

// SelectedFile appends this when it builds a path from a typed name; a listed stampel's path keeps
// the extension as written on disk instead.
const QString kMarkExtension = QStringLiteral(".bmk");

// One list entry; it orders itself by the browser's rule for the column the
// list is sorted by.
class ExplorerItem : public QTreeWidgetItem
{
public:
    // The entry is copied into the item, so the list keeps it after listExplorerFolder's result is
    // gone. A null icon leaves the Name cell without one.
    explicit ExplorerItem(const ExplorerEntry &entry, const QIcon &icon)
        : m_entry(entry)
    {
        setText(0, entry.name);
        setText(1, entry.typeText);
        setText(2, entry.dateText);
        if (!icon.isNull())
            setIcon(0, icon);
    }

    const ExplorerEntry &entry() const { return m_entry; }

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // The sort column is read from the tree at each comparison. An item outside a tree
        // compares by column 0, the name.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // Every item FillList adds is an ExplorerItem, which is what makes this cast of the other
        // item hold.
        return explorerLess(m_entry, static_cast<const ExplorerItem &>(other).m_entry, column);
    }

private:
    ExplorerEntry m_entry;
};

// A name typed for a new folder names a folder inside the one shown: a path,
// "." or ".." would reach elsewhere.
bool isFolderName(const QString &name)
{
    // For example "new" passes, while "a/b", ".", ".." and an empty name are refused before mkdir
    // sees them.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// The wait cursor while a folder is read, also when reading it throws.
class WaitCursor
{
public:
    // Qt stacks override cursors: each WaitCursor pushes one and its destructor pops that one,
    // even when an exception unwinds FillList.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Not copyable, since a copy would pop the cursor a second time.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

// The list. Coming to it with nothing selected leaves no entry current, so
// that the first Down or Up selects the first entry (a view otherwise makes
// the first entry current on focus without selecting it, and Down then
// skips it).
class TExplorerList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QTreeWidget::focusInEvent(event);
        // The base handler runs first. The current index is then cleared only when no row is
        // selected, so a selection the user already made keeps its place.
        if (selectedItems().isEmpty())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};

// The small example: the stampel stretched over the button's area, a hand
// cursor, and a button for the keyboard (Space or Enter shows it at its own
// size).
class TPreviewPicture : public QAbstractButton
{
public:
    explicit TPreviewPicture(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // StrongFocus puts the picture into the Tab chain set in createControls and lets a click
        // give it focus.
        setFocusPolicy(Qt::StrongFocus);
    }

    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A checkerboard of two middle greys under the stampel: white, black
        // and coloured letters all stand out on it, and keyed-out parts show
        // as such.
        constexpr int kSquare = 6;
        QPainter painter(this);
        // The lighter grey fills the whole area; darker squares are then drawn on every other
        // cell.
        painter.fillRect(rect(), QColor(0x8c, 0x8c, 0x8c));
        // Rows start at x = 0 and x = 6 in turn: y = 0 starts at 0, y = 6 at 6, y = 12 at 0 again,
        // and each row steps 12 pixels, which gives the checkerboard.
        for (int y = 0; y < height(); y += kSquare)
            for (int x = (y / kSquare) % 2 * kSquare; x < width(); x += 2 * kSquare)
                painter.fillRect(x, y, kSquare, kSquare, QColor(0x6e, 0x6e, 0x6e));
        // Drawing into rect() stretches the image to the button's size, which showPreviewOf sets
        // from fitImageInPanel.
        painter.drawImage(rect(), m_image);
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            // Shrunk by one pixel so that the dotted frame falls inside the widget's last row and
            // column.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // QAbstractButton already clicks on Space. Return and Enter are turned into a click here,
        // so both also open the large example.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    QImage m_image;
};

TfrmExplorer::TfrmExplorer(QWidget *parent)
    : QDialog(parent)
{
    // The actions must exist first, because the toolbar buttons take them as default actions.
    // SetMode then sets the title, button text, focus and enabled states.
    createActions();
    createControls();
    SetMode(OpenMode);
}

TfrmExplorer::~TfrmExplorer() = default;

int TfrmExplorer::SortColumn()
{
    return g_sortColumn;
}

void TfrmExplorer::SetSortColumn(int column)
{
    // Clamped to the three columns, so -1 becomes 0 and 5 becomes 2, and indexing the sort actions
    // stays in range.
    g_sortColumn = qBound(0, column, 2);
}

void TfrmExplorer::createActions()
{
    // The Help button has the main window's Help picture.
    initAppResources();
    // Each action is added to the dialog with a window-wide shortcut context, so its key works
    // anywhere in this window, not only when its button has focus.
    const auto makeAction = [this](const char *name, const QString &text, const QString &icon,
                                   void (TfrmExplorer::*handler)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        // Only Help takes its pictures from the application's resources, in 24 and 48 pixel sizes;
        // the other actions use the editor's 24-pixel icons.
        if (icon == QLatin1String("help")) {
            QIcon help;
            for (int size : {24, 48})
                help.addFile(QStringLiteral(":/app/toolbar/help-%1.png").arg(size), QSize(size, size));
            action->setIcon(help);
        } else {
            action->setIcon(editorIcon(icon, 24));
        }
        action->setToolTip(text);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    // Alt+Up, Ctrl+Shift+N and F1 are the keyboard routes here. Remove has no shortcut of its own;
    // the Delete key in the list reaches it through eventFilter.
    actUp = makeAction("actUp", QStringLiteral("Go Up"), QStringLiteral("up"), &TfrmExplorer::ToolButton8Click);
    actUp->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    actNewFolder = makeAction("actNewFolder", QStringLiteral("Create new directory"), QStringLiteral("newfolder"),
                              &TfrmExplorer::ToolButton9Click);
    actNewFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    actRemove = makeAction("actRemove", QStringLiteral("Remove"), QStringLiteral("remove"),
                           &TfrmExplorer::ToolButton10Click);
    actHelp = makeAction("actHelp", QStringLiteral("Help"), QStringLiteral("help"), &TfrmExplorer::tbHelpClick);
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
}

void TfrmExplorer::createControls()
{
    initEditorResources();
    setSizeGripEnabled(true);

    // The toolbar: icon buttons named by their tooltips, in the Tab order
    // like every other control.
    const auto makeButton = [this](const char *name, QAction *action) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        // TabFocus lets Tab reach the buttons, while a mouse click on one leaves focus where it
        // was.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(action->text());
        return button;
    };
    ToolButton8 = makeButton("ToolButton8", actUp);
    ToolButton9 = makeButton("ToolButton9", actNewFolder);
    ToolButton10 = makeButton("ToolButton10", actRemove);
    tbHelp = makeButton("tbHelp", actHelp);
    const auto separator = [this] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };
    auto *toolBar = new QHBoxLayout;
    toolBar->setSpacing(2);
    toolBar->addWidget(ToolButton8);
    toolBar->addWidget(ToolButton9);
    toolBar->addWidget(separator());
    toolBar->addWidget(ToolButton10);
    toolBar->addWidget(separator());
    toolBar->addWidget(tbHelp);
    toolBar->addStretch(1);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setAccessibleName(QStringLiteral("Folder"));
    // The read-only path field is painted in the window colour instead of the edit colour, so it
    // reads as a display rather than an input.
    QPalette grey = Edit1->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    Edit1->setPalette(grey);

    m_folderIcon = editorIcon(QStringLiteral("folder"), 16);
    m_textIcon = editorIcon(QStringLiteral("textstampel"), 16);
    m_imageIcon = editorIcon(QStringLiteral("imagestampel"), 16);
    ListView1 = new TExplorerList(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("Stampels and folders"));
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Modified")});
    ListView1->setColumnWidth(0, 300);
    ListView1->setColumnWidth(1, 80);
    // The locale's long time may need more room than the column's 150
    // pixels: measured on a date with wide digits and long names.
    const QString wideDate = listDateText(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)));
    // A date text measuring 170 pixels makes the column 186 pixels wide. Any text up to 134 pixels
    // keeps the 150-pixel minimum.
    ListView1->setColumnWidth(2, qMax(150, ListView1->fontMetrics().horizontalAdvance(wideDate) + 16));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setStretchLastSection(true);
    // The filter gives eventFilter the list's Enter, Backspace and Delete keys before the list
    // handles them.
    ListView1->installEventFilter(this);
    // Selection changes, not only clicks, update the buttons and the preview, so keyboard moves
    // behave like clicks.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TfrmExplorer::ListView1SelectionChanged);
    connect(ListView1, &QTreeWidget::itemClicked, this, &TfrmExplorer::ListView1Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TfrmExplorer::ListView1DblClick);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TfrmExplorer::ListView1ColumnClick);

    // The headers are not reached from the keyboard; the list's context menu
    // (Menu key, Shift+F10) sorts as well.
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The group makes the sort actions exclusive, so checking one unchecks the others;
    // updateControls checks the one for g_sortColumn.
    auto *sortGroup = new QActionGroup(this);
    const QStringList columns = {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Modified")};
    for (int column = 0; column < columns.size(); ++column) {
        auto *sortBy = new QAction(QStringLiteral("Sort by ") + columns[column], sortGroup);
        sortBy->setObjectName(QStringLiteral("actSortBy%1").arg(column));
        sortBy->setCheckable(true);
        // Each action captures its column, so it sorts exactly as a click on that header does.
        connect(sortBy, &QAction::triggered, this, [this, column] { ListView1ColumnClick(column); });
        ListView1->addAction(sortBy);
    }

    GroupBox1 = new QGroupBox(QStringLiteral("Example"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *panel = new QFrame(GroupBox1);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    Panel4 = panel;
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedSize(kPanelWidth, kPanelHeight);
    Image1 = new TPreviewPicture(Panel4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("Show the stampel at its own size"));
    Image1->setAccessibleName(Image1->toolTip());
    // Stays hidden until showPreviewOf loads a stampel; lblPreviewError takes its place when
    // loading fails.
    Image1->hide();
    connect(Image1, &QAbstractButton::clicked, this, &TfrmExplorer::Image1Click);
    lblPreviewError = new QLabel(GroupBox1);
    lblPreviewError->setObjectName(QStringLiteral("lblPreviewError"));
    lblPreviewError->setWordWrap(true);
    lblPreviewError->setFixedWidth(kPanelWidth);
    lblPreviewError->hide();
    auto *example = new QVBoxLayout(GroupBox1);
    example->addWidget(Panel4, 0, Qt::AlignHCenter);
    example->addWidget(lblPreviewError);

    Label1 = new QLabel(QStringLiteral("Filename"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("Filename"));
    Label1->setBuddy(Edit2);

    btnAction = new QPushButton(QStringLiteral("Open"), this);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    btnAction->setDefault(true);
    connect(btnAction, &QPushButton::clicked, this, &TfrmExplorer::btnActionClick);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not auto-default, so Enter goes to btnAction even while Cancel has focus.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmExplorer::reject);

    auto *side = new QVBoxLayout;
    side->addWidget(GroupBox1);
    side->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(ListView1, 1);
    middle->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label1);
    bottom->addWidget(Edit2, 1);
    bottom->addStretch(0);
    bottom->addWidget(btnAction);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolBar);
    layout->addWidget(Edit1);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // Tab follows the screen from the toolbar down to the buttons. Qt skips Edit2 while it is
    // hidden in open mode.
    setTabOrder(ToolButton8, ToolButton9);
    setTabOrder(ToolButton9, ToolButton10);
    setTabOrder(ToolButton10, tbHelp);
    setTabOrder(tbHelp, Edit1);
    setTabOrder(Edit1, ListView1);
    setTabOrder(ListView1, Image1);
    setTabOrder(Image1, Edit2);
    setTabOrder(Edit2, btnAction);
    setTabOrder(btnAction, btnCancel);

    resize(760, 440);
}

// --- configuration ------------------------------------------------------------

void TfrmExplorer::SetFolder(const QString &path)
{
    // An empty path is ignored, leaving the folder, root and list as they were.
    if (path.isEmpty())
        return;
    m_folder = Files::withSeparator(path);
    // Only the first folder ever set becomes the root. Later calls from Go Up or a double click
    // change m_folder alone.
    if (m_rootFolder.isEmpty())
        m_rootFolder = m_folder;
    // The list is filled before the path field is set; FillList itself ends with updateControls.
    FillList();
    Edit1->setText(m_folder);
    updateControls();
}

void TfrmExplorer::SetMode(int mode)
{
    // Any value other than SaveMode falls back to OpenMode.
    m_mode = mode == SaveMode ? SaveMode : OpenMode;
    const bool saving = m_mode == SaveMode;
    setWindowTitle(saving ? QStringLiteral("Save stampel") : QStringLiteral("Open stampel"));
    btnAction->setText(saving ? QStringLiteral("Save") : QStringLiteral("Open"));
    Label1->setVisible(saving);
    Edit2->setVisible(saving);
    // Saving starts with the name; opening with the list.
    (saving ? static_cast<QWidget *>(Edit2) : ListView1)->setFocus();
    updateControls();
}

void TfrmExplorer::SetInitialFile(const QString &fileName)
{
    // The folder part, separator included, as the caller wrote it.
    SetFolder(fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1));
    // For "/m/a/logo.v2.bmk" the folder is "/m/a/", the name "logo.v2.bmk" and Edit2 shows
    // "logo.v2", since only the last extension is cut. A name without '/' gives an empty folder,
    // which SetFolder ignores.
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    Edit2->setText(dot < 0 ? name : name.left(dot));
    // Kept so that FormCloseChecks does not ask whether to overwrite the file the dialog was
    // given.
    m_initialFile = fileName;
    updateControls();
}

void TfrmExplorer::SetActionText(const QString &text)
{
    btnAction->setText(text);
}

// --- running ------------------------------------------------------------------

bool TfrmExplorer::Execute()
{
    // Reset on each run; only a double click, Enter on an entry or the action button sets it true
    // before done.
    m_accepted = false;
    if (m_mode == SaveMode)
        Edit2->selectAll();
    exec();
    return m_accepted;
}

QString TfrmExplorer::SelectedFile() const
{
    if (m_mode == SaveMode) {
        const QString typed = Edit2->text();
        const qsizetype dot = typed.lastIndexOf(QLatin1Char('.'));
        // Typing "logo.png" gives m_folder + "logo.bmk", and typing "logo" gives the same path.
        return m_folder + (dot < 0 ? typed : typed.left(dot)) + kMarkExtension;
    }
    const ExplorerEntry *entry = selectedEntry();
    if (!entry)
        return QString();
    // A stampel keeps its name on disk; a folder entry yields the folder's name with the mark
    // extension appended.
    return entry->isStampel() ? entryPath(*entry) : m_folder + entry->name + kMarkExtension;
}

void TfrmExplorer::done(int)
{
    // Whether the user chose a file is m_accepted, whoever closes: a cancel
    // (Cancel, Esc, the close box) came through reject().
    if (m_accepted && !FormCloseChecks())
        return;
    // When FormCloseChecks fails, the dialog stays open and m_accepted stays true; a later Cancel
    // clears it through reject.
    QDialog::done(m_accepted ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmExplorer::reject()
{
    // Cleared before QDialog::reject, which calls done, so done sees a cancel and skips
    // FormCloseChecks.
    m_accepted = false;
    QDialog::reject();
}

bool TfrmExplorer::FormCloseChecks()
{
    const QString path = SelectedFile();
    if (m_mode == SaveMode) {
        // Else the file would be a bare ".bmk", listed without a name.
        if (QFileInfo(path).completeBaseName().trimmed().isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Warning"), QStringLiteral("Please type a name for the stampel."));
            Edit2->setFocus();
            return false;
        }
        // Saving under a new name, or over the file the dialog was given, needs no question.
        if (path == m_initialFile || !QFileInfo::exists(path))
            return true;
        const QString name = QFileInfo(path).completeBaseName();
        // Only Yes accepts. No is the default button, so Enter alone never overwrites.
        return QMessageBox::warning(this, QStringLiteral("Warning"),
                                    QStringLiteral("Stampel %1 already exists. Overwrite?").arg(name),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
    // CheckLock is set by the caller. With it off, opening never looks at the lock flag.
    if (!CheckLock)
        return true;
    // The flag is the key status/modified in the mark file; a missing key counts as not modified.
    if (!IniFile(path).readBool(QStringLiteral("status"), QStringLiteral("modified"), false))
        return true;
    TfrmBrandmerkLock lock(this);
    if (!lock.Execute())
        return true;  // Cancel opens the stampel as stored, lock and all
    // Keeping "Do not open" returns false, so done leaves the browser open for another choice.
    if (!lock.OpenAnyway())
        return false;
    try {
        // The lock flag is cleared in the file before the caller opens it, so the stampel opens as
        // unmodified.
        IniFile::writeValue(path, QStringLiteral("status"), QStringLiteral("modified"), QStringLiteral("0"));
    } catch (const StampelError &error) {
        // The caller's step ends here: nothing is opened.
        QMessageBox::critical(this, QStringLiteral("Error"), error.message());
        // With m_accepted false, done closes the browser as rejected even though this returns
        // true.
        m_accepted = false;
    }
    return true;
}

// --- the list -----------------------------------------------------------------

void TfrmExplorer::FillList()
{
    WaitCursor wait;
    // The blocker keeps clear() and the new items from firing itemSelectionChanged, so no preview
    // or button update runs halfway; updateControls runs once at the end.
    const QSignalBlocker quiet(ListView1);
    ListView1->clear();
    QList<QTreeWidgetItem *> items;
    for (const ExplorerEntry &entry : listExplorerFolder(m_folder)) {
        // A mark file of any type other than Image gets the text icon.
        const QIcon &icon = entry.kind == ExplorerEntry::Folder      ? m_folderIcon
                          : entry.kind == ExplorerEntry::ImageStampel ? m_imageIcon
                                                                      : m_textIcon;
        items.append(new ExplorerItem(entry, icon));
    }
    // All items are added in one call, then sorted ascending by the program-wide column, and the
    // header shows that column as the sorted one.
    ListView1->addTopLevelItems(items);
    ListView1->sortItems(g_sortColumn, Qt::AscendingOrder);
    ListView1->header()->setSortIndicator(g_sortColumn, Qt::AscendingOrder);
    updateControls();
}

const ExplorerEntry *TfrmExplorer::selectedEntry() const
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    // Single selection leaves at most one item. The pointer refers into that item and is valid
    // only until the list is cleared or refilled.
    return selected.isEmpty() ? nullptr : &static_cast<const ExplorerItem *>(selected.first())->entry();
}

QString TfrmExplorer::entryPath(const ExplorerEntry &entry) const
{
    // SetFolder stores m_folder with a trailing separator, so the file name is appended directly.
    return m_folder + entry.fileName;
}

void TfrmExplorer::updateControls()
{
    const bool selected = selectedEntry() != nullptr;
    // Go Up is off before any folder is set, at the root given first, and at the file system's
    // root.
    actUp->setEnabled(!m_folder.isEmpty() && m_folder != m_rootFolder && m_folder != QDir::rootPath());
    actRemove->setEnabled(selected && mayRemoveHere());
    // Saving needs only a name; opening needs a selected entry.
    btnAction->setEnabled(m_mode == SaveMode || selected);
    const QList<QAction *> sortActions = ListView1->actions();
    // Checking the matching sort action unchecks the others in its group.
    if (g_sortColumn < sortActions.size())
        sortActions[g_sortColumn]->setChecked(true);
}

// Removing deletes files, so it stays inside the stampel folder: the folder
// shown (with every link in its path resolved) must lie in the root.
bool TfrmExplorer::mayRemoveHere() const
{
    const QString root = QFileInfo(m_rootFolder).canonicalFilePath();
    const QString here = QFileInfo(m_folder).canonicalFilePath();
    // A folder that no longer exists gives an empty canonical path, and then nothing may be
    // removed.
    if (root.isEmpty() || here.isEmpty())
        return false;
    // With root resolved to "/m" and here "/m/sub", here starts with "/m/" and removing is
    // allowed. "/mx" is refused because the separator is added to root before comparing.
    return here == root || here.startsWith(Files::withSeparator(root));
}

void TfrmExplorer::ListView1SelectionChanged()
{
    updateControls();
    // Moving through the list with the keyboard shows each stampel as a
    // click does.
    if (selectedEntry())
        ListView1Click();
}

void TfrmExplorer::ListView1Click()
{
    const ExplorerEntry *entry = selectedEntry();
    // Folders show no preview, and the last stampel's preview stays as it was.
    if (!entry || !entry->isStampel())
        return;
    if (m_mode == SaveMode)
        Edit2->setText(entry->name);
    showPreviewOf(*entry);
}

void TfrmExplorer::showPreviewOf(const ExplorerEntry &entry)
{
    const QString path = entryPath(entry);
    // Loading reads the mark file and never writes it: the lock flag stays as
    // it is.
    TBrandmerk stampel;
    QString error;
    try {
        stampel.LoadFromFile(path);
    } catch (const StampelError &failure) {
        error = failure.message();
    }
    // A load error and an empty bitmap both clear the image and the path, so Image1Click then does
    // nothing.
    if (!error.isEmpty() || stampel.Bitmap().isEmpty()) {
        m_previewImage = QImage();
        m_previewPath.clear();
        Image1->hide();
        lblPreviewError->setText(QStringLiteral("This stampel cannot be shown."));
        // The loader's message goes into the tooltip and the accessible description, behind the
        // short visible text.
        lblPreviewError->setToolTip(error);
        lblPreviewError->setAccessibleDescription(error);
        lblPreviewError->show();
        return;
    }
    // m_previewPath records which file the preview belongs to, for Image1Click to compare with the
    // current selection.
    m_previewImage = stampel.KeyedImage();
    m_previewPath = path;
    lblPreviewError->hide();
    Image1->setImage(m_previewImage);
    Image1->setGeometry(fitImageInPanel(m_previewImage.size(), Panel4->size()));
    Image1->show();
}

void TfrmExplorer::ListView1DblClick()
{
    const ExplorerEntry *entry = selectedEntry();
    if (!entry)
        return;
    if (!entry->isStampel()) {
        // Entry names carry no separator, so this is the sub-folder's path; SetFolder adds the
        // trailing separator.
        SetFolder(m_folder + entry->name);
        return;
    }
    // Setting m_accepted before done makes done run FormCloseChecks.
    m_accepted = true;
    done(QDialog::Accepted);
}

void TfrmExplorer::ListView1ColumnClick(int column)
{
    SetSortColumn(column);
    ListView1->sortItems(g_sortColumn, Qt::AscendingOrder);
    // Clicking the same header again sorts the same way: never descending.
    ListView1->header()->setSortIndicator(g_sortColumn, Qt::AscendingOrder);
    // Keeps the current entry in view after the rows have moved.
    if (QTreeWidgetItem *current = ListView1->currentItem())
        ListView1->scrollToItem(current);
    updateControls();
}

void TfrmExplorer::btnActionClick()
{
    if (m_mode == OpenMode) {
        // In open mode the button acts as a double click does: it enters a selected folder or
        // accepts a stampel.
        ListView1DblClick();
        return;
    }
    m_accepted = true;
    done(QDialog::Accepted);
}

void TfrmExplorer::Image1Click()
{
    const ExplorerEntry *entry = selectedEntry();
    // The preview must belong to the entry still selected; a failed or stale preview opens
    // nothing.
    if (!entry || !entry->isStampel() || m_previewImage.isNull() || m_previewPath != entryPath(*entry))
        return;
    TfrmBrandmerkExample example(this);
    example.ShowExampleOf(m_previewImage, entry->name);
}

// --- toolbar --------------------------------------------------------------------

void TfrmExplorer::ToolButton8Click()
{
    // Guards the handler while Go Up is disabled, so the root and the file system's root are never
    // left.
    if (!actUp->isEnabled())
        return;
    // The parent of "/a/b/" is "/a/".
    const QString inside = m_folder.chopped(1);
    // chopped(1) drops the trailing separator, so lastIndexOf finds the one before the last folder
    // name.
    SetFolder(inside.left(inside.lastIndexOf(QLatin1Char('/')) + 1));
}

void TfrmExplorer::ToolButton9Click()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Create new directory"), QStringLiteral("Name"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    // mkdir also fails for a name that already exists; every failure gives the same message and no
    // refill.
    if (!isFolderName(name) || !QDir().mkdir(m_folder + name)) {
        QMessageBox::critical(this, QStringLiteral("Error"), QStringLiteral("Can not create directory"));
        return;
    }
    // The refill shows the new folder in its sorted place and drops the selection.
    FillList();
}

void TfrmExplorer::ToolButton10Click()
{
    const ExplorerEntry *selected = selectedEntry();
    // The checks of updateControls are repeated because the Delete key triggers the action
    // directly.
    if (!selected || !mayRemoveHere())
        return;
    // The list is refilled below; keep what the entry said.
    const ExplorerEntry entry = *selected;
    const QString path = entryPath(entry);
    QString failure;
    if (!entry.isStampel()) {
        // A failure is set only when the answer is Yes and DeleteFolder then fails; No or a full
        // removal leave it empty.
        if (QMessageBox::warning(this, QStringLiteral("Warning"),
                                 QStringLiteral("Do you really want to remove directory %1?").arg(entry.name),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::Yes
            && !DeleteFolder(path))
            failure = QStringLiteral("Directory %1 could not be removed completely: it holds files or folders "
                                     "that are read-only, hidden or in use.")
                          .arg(QDir::toNativeSeparators(path));
    } else if (QMessageBox::information(this, QStringLiteral("Information"),
                                        QStringLiteral("Do you really want to delete stampel %1").arg(entry.name),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes) {
        // The mark file and its companion picture, whichever exist. A link is
        // removed itself, never what it points to.
        for (const QString &file : {path, TBrandmerk::CompanionFile(path)}) {
            // Files::attributes reports existence through the flag, so a missing companion picture
            // counts as nothing to delete.
            bool exists = false;
            Files::attributes(file, &exists);
            // Only the first file that cannot be deleted is named in the message.
            if (exists && !Files::deleteFile(file) && failure.isEmpty())
                failure = QStringLiteral("Stampel %1 could not be removed completely: %2 could not be deleted.")
                              .arg(entry.name, QDir::toNativeSeparators(file));
        }
    }
    // The list is refilled whatever the answers were, and any failure is then shown over the new
    // list.
    FillList();
    if (!failure.isEmpty())
        QMessageBox::critical(this, QStringLiteral("Error"), failure);
}

void TfrmExplorer::tbHelpClick()
{
    // With no HelpFile set, Help does nothing.
    if (HelpFile)
        HelpFile->ShowTopic(HelpTopic);
}

bool TfrmExplorer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Any modifier other than the keypad's hands the key back, so keys with Ctrl, Alt or Shift
        // keep their usual handling.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return QDialog::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on an entry does what a double click does; with none
            // selected it presses the default button.
            if (selectedEntry()) {
                ListView1DblClick();
                return true;
            }
            // With nothing selected the key passes on, and the dialog's default button takes it.
            break;
        case Qt::Key_Backspace:
            // Backspace and Delete go through the actions, so the handlers' own checks apply; both
            // keys are consumed even when nothing happens.
            actUp->trigger();
            return true;
        case Qt::Key_Delete:
            actRemove->trigger();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
