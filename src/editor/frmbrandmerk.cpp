#include "editor/frmbrandmerk.h"

#include "burn/burnimage.h"
#include "desktop/appresources.h"
#include "desktop/settings.h"
#include "editor/dragobject.h"
#include "editor/exampleview.h"
#include "model/imagefiles.h"
#include "model/stampelsize.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Stampelier 1.5");
const QString kNoExample = QStringLiteral("No example");
const QString kEmptyPicture = QStringLiteral("empty.gif");

// The picture dialog offers what the burn reads: the kind of a file is
// decided by ".PNG", ".GIF", ".JPG" or ".BMP" in its path, in any case.
const QString kPictureFilter = QStringLiteral(
    "Pictures (*.jpg *.JPG *.png *.PNG *.gif *.GIF *.bmp *.BMP);;All files (*)");

// Shows the wait cursor for as long as it lives.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmBrandmerk::TfrmBrandmerk(Settings *settings, QWidget *parent)
    : TEditorWindow(parent)
    , m_settings(settings)
    , m_brandmerk(std::make_unique<TBrandmerk>())
{
    createControls();
    createMarkControl();
    m_watch = std::make_unique<StampelWatch>(m_brandmerk.get());
    connect(m_watch.get(), &StampelWatch::changed, this, &TfrmBrandmerk::RefreshView);
    m_brandmerk->OnGetBackground = [this](TBrandmerk *, TSBitmap &target) { backgroundProvider(target); };
    fillExampleBox();
    ShowExample(ComboBox1->currentText());
}

TfrmBrandmerk::~TfrmBrandmerk()
{
    // The stampel goes first: its callbacks point into this window (and its
    // watch before it).
    m_watch.reset();
    m_brandmerk.reset();
}

void TfrmBrandmerk::createControls()
{
    setObjectName(QStringLiteral("frmBrandmerk"));
    initAppResources();
    setWindowIcon(programIcon());
    resize(656, 540);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(6, 3, 6, 3);
    strip->setSpacing(6);

    Label1 = new QLabel(QStringLiteral("&Example"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // A path may be typed or pasted; Enter shows it. The entries themselves
    // are kept in order by ShowExample.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumContentsLength(24);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1->installEventFilter(this);
    Label1->setBuddy(ComboBox1);
    connect(ComboBox1, &QComboBox::activated, this, &TfrmBrandmerk::ComboBox1Activated);
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TfrmBrandmerk::ComboBox1TextEntered);

    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton1->setToolTip(QStringLiteral("Browse"));
    SpeedButton1->setAccessibleName(QStringLiteral("Browse"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmBrandmerk::SpeedButton1Click);

    m_errorLabel = new QLabel(Panel1);
    m_errorLabel->setObjectName(QStringLiteral("lblExampleError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_errorLabel->setMinimumWidth(0);
    m_errorLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    m_errorLabel->setPalette(errorPalette);
    m_errorLabel->hide();

    strip->addWidget(Label1);
    strip->addWidget(ComboBox1, 3);
    strip->addWidget(SpeedButton1);
    strip->addWidget(m_errorLabel, 2);

    ScrollBox1 = new TExampleView(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    connect(ScrollBox1, &TExampleView::viewChanged, this, &TfrmBrandmerk::placeMark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ScrollBox1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
}

void TfrmBrandmerk::createMarkControl()
{
    m_markControl = new TDragObject(ScrollBox1->viewport());
    m_markControl->setObjectName(QStringLiteral("MarkControl"));
    connect(m_markControl, &TDragObject::mousePressed, this, &TfrmBrandmerk::markPressed);
    connect(m_markControl, &TDragObject::mouseReleased, this, &TfrmBrandmerk::markReleased);
    m_markControl->installEventFilter(this);
    connect(m_markControl, &TDragObject::contextMenuRequested, this,
            [this](TDragObject *control, QPoint position) { openContextMenu(control->mapToGlobal(position)); });
}

void TfrmBrandmerk::fillExampleBox()
{
    if (m_settings)
        ComboBox1->addItems(m_settings->ExampleList);
    ComboBox1->addItem(kNoExample);
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
}

void TfrmBrandmerk::setCommands(QAction *edit, QAction *burn)
{
    PopupMenu1->clear();
    if (edit)
        PopupMenu1->addAction(edit);
    if (edit && burn)
        PopupMenu1->addSeparator();
    if (burn)
        PopupMenu1->addAction(burn);
}

// --- showing ----------------------------------------------------------------

void TfrmBrandmerk::ShowEditor()
{
    QWidget *window = frameWindow();
    window->show();
    // The frame shows a new window maximized when the one in front is; an
    // editor with no example yet is shown around its empty picture.
    if (window->isMaximized() && m_examplePath.isEmpty())
        window->showNormal();
    // Created before it had a frame: the frame is sized around the example now.
    if (!window->isMaximized())
        fitWindowAroundExample();
    RefreshView();
}

void TfrmBrandmerk::RefreshView()
{
    // Placing repaints what changed: where the stampel and its outline stood
    // and now stand. The rest of a large example is not drawn again.
    placeMark();
    updateTitle();
}

void TfrmBrandmerk::updateTitle()
{
    const QString fileName = m_brandmerk->FileName();
    const QString name = fileName.isEmpty() ? QStringLiteral("Unknown") : QFileInfo(fileName).completeBaseName();
    setWindowTitle(QStringLiteral("Stampel - ") + name);
}

QWidget *TfrmBrandmerk::frameWindow()
{
    if (QMdiSubWindow *frame = subWindow())
        return frame;
    return this;
}

QSize TfrmBrandmerk::sizeHint() const
{
    return m_sizeAround.isValid() ? m_sizeAround : TEditorWindow::sizeHint();
}

void TfrmBrandmerk::fitWindowAroundExample()
{
    const QSize picture = m_example.isEmpty() ? QSize(0, 0) : QSize(m_example.width(), m_example.height());
    m_sizeAround = ScrollBox1->sizeAround(picture) + QSize(0, Panel1->sizeHint().height());
    updateGeometry();
    if (QMdiSubWindow *frame = subWindow())
        frame->resize(frame->sizeHint()); // the frame's title bar and borders around this window
    else
        resize(m_sizeAround);
}

int TfrmBrandmerk::exampleEntry(const QString &fileName) const
{
    for (int i = 0; i < ComboBox1->count(); ++i) {
        if (ComboBox1->itemText(i).compare(fileName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TfrmBrandmerk::selectExampleEntry(const QString &fileName)
{
    const QSignalBlocker blocker(ComboBox1);
    const int entry = fileName.isEmpty() ? -1 : exampleEntry(fileName);
    ComboBox1->setCurrentIndex(entry >= 0 ? entry : ComboBox1->count() - 1);
}

void TfrmBrandmerk::ShowExample(const QString &fileName)
{
    const bool isFile = !fileName.isEmpty() && QFileInfo(fileName).isFile();
    TSBitmap picture;
    bool gray = false;
    if (isFile) {
        // Read aside first: a picture that cannot be read leaves the one
        // shown, and says why.
        try {
            WaitCursor wait;
            gray = decodeImage(fileName, picture).grayscale;
        } catch (const StampelError &error) {
            setExampleError(error.message());
            selectExampleEntry(m_examplePath);
            return;
        }
    }
    setExampleError(QString());

    {
        // "No example", the last entry, is never removed.
        const QSignalBlocker blocker(ComboBox1);
        const int entry = exampleEntry(fileName);
        if (entry >= 0 && entry < ComboBox1->count() - 1)
            ComboBox1->removeItem(entry);
    }
    ScrollBox1->setScrollX(0);
    ScrollBox1->setScrollY(0);

    if (isFile) {
        m_example = std::move(picture);
        m_examplePath = fileName;
        m_exampleGray = gray;
        ScrollBox1->setPicture(&m_example);
        QWidget *window = frameWindow();
        if ((m_example.width() > window->width() || m_example.height() > window->height()) && !window->isMaximized())
            window->showMaximized();
        {
            const QSignalBlocker blocker(ComboBox1);
            ComboBox1->insertItem(0, fileName);
            ComboBox1->setCurrentIndex(0);
        }
        // The frame lays its windows out when it gets to it; the stampel is
        // placed over the new picture in the view's final size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        placeMark();
        bringMarkIntoView();
    } else {
        showEmptyPicture();
        selectExampleEntry(QString());
    }

    m_markControl->ImageWidth = m_example.width();
    m_markControl->ImageHeight = m_example.height();
    RefreshView();
}

void TfrmBrandmerk::showEmptyPicture()
{
    m_example = TSBitmap();
    m_examplePath.clear();
    m_exampleGray = false;
    const QString empty = QDir(Files::programFolder()).filePath(kEmptyPicture);
    if (QFileInfo(empty).isFile()) {
        try {
            LoadGraphic(empty, m_example);
        } catch (const StampelError &) {
            // A damaged placeholder shows as no picture at all.
            m_example = TSBitmap();
        }
    }
    ScrollBox1->setPicture(&m_example);
    QWidget *window = frameWindow();
    if (window->isMaximized())
        window->showNormal();
    fitWindowAroundExample();
}

void TfrmBrandmerk::bringMarkIntoView()
{
    const QRect mark = m_markControl->geometry();
    const QSize visible = ScrollBox1->viewport()->size();
    if (ScrollBox1->canScrollHorizontally() && mark.x() + mark.width() > visible.width())
        ScrollBox1->setScrollX(mark.x());
    if (ScrollBox1->canScrollVertically() && mark.y() + mark.height() > visible.height())
        ScrollBox1->setScrollY(mark.y());
}

void TfrmBrandmerk::setExampleError(const QString &message)
{
    m_errorLabel->setText(message);
    m_errorLabel->setToolTip(message);
    m_errorLabel->setVisible(!message.isEmpty());
}

QString TfrmBrandmerk::exampleError() const
{
    return m_errorLabel->text();
}

// --- placing ------------------------------------------------------------------

QPoint TfrmBrandmerk::MarkPosition(TAnchors anchor, int left, int right, int top, int bottom, QSize area,
                                   QSize raster)
{
    int x = anchor & akLeft ? left : 0;
    if (anchor & akRight)
        x = area.width() - raster.width() - right;
    int y = anchor & akTop ? top : 0;
    if (anchor & akBottom)
        y = area.height() - raster.height() - bottom;
    if (anchor & akCenter) {
        if (!(anchor & (akLeft | akRight)))
            x = area.width() / 2 - raster.width() / 2;
        if (!(anchor & (akTop | akBottom)))
            y = area.height() / 2 - raster.height() / 2;
    }
    if (x == 0)
        x = left;
    if (y == 0)
        y = top;
    return QPoint(x, y);
}

QPoint TfrmBrandmerk::MarkPosition(const TBrandmerk &stampel, QSize area, QSize raster)
{
    return MarkPosition(stampel.Anchor(), stampel.Left(), stampel.Right(), stampel.Top(), stampel.Bottom(), area,
                        raster);
}

void TfrmBrandmerk::placeMark()
{
    if (!m_brandmerk)
        return;
    const TSBitmap &designed = m_brandmerk->UnblendedBitmap();
    QSize size(designed.width(), designed.height());
    const bool placed = placedOnExample();
    StampelSettings on;
    if (placed) {
        on = exampleSettings();
        m_exampleRenderer.update(on);
        size = QSize(m_exampleRenderer.raster().width(), m_exampleRenderer.raster().height());
    }
    const bool dragging = m_markControl->Dragging();
    // While the stampel is dragged it keeps the place it was picked up at.
    const QPoint at = dragging ? QPoint(m_markX, m_markY)
                    : placed   ? MarkPosition(on.anchor, on.left, on.right, on.top, on.bottom,
                                              ScrollBox1->placementArea(), size)
                               : MarkPosition(*m_brandmerk, ScrollBox1->placementArea(), size);
    m_markX = at.x();
    m_markY = at.y();
    if (!dragging) {
        const int scrollX = ScrollBox1->scrollX();
        const int scrollY = ScrollBox1->scrollY();
        m_markControl->setGeometry(QRect(at - QPoint(scrollX, scrollY), size));
        m_markControl->setPicture(burntAt(at, size));
        m_markControl->ScrollX = scrollX;
        m_markControl->ScrollY = scrollY;
        m_markControl->ImageWidth = m_example.width();
        m_markControl->ImageHeight = m_example.height();
        m_markControl->setVisible(!size.isEmpty());
    }
    // Without a frame of its own the stampel's extent is shown dotted; the
    // same ring shows keyboard users that the arrow keys move the stampel.
    const bool focused = m_markControl->hasFocus();
    ScrollBox1->setMarkRect(QRect(at, size));
    ScrollBox1->setOutline(m_brandmerk->Border() && !focused ? QRect() : QRect(at, size), focused);
}

// What a burn of the example writes where the stampel lies: the pixels of
// the example under it, with the stampel burnt in by the burn's own code.
TSBitmap TfrmBrandmerk::burntAt(QPoint position, QSize size)
{
    TSBitmap patch(size.width(), size.height());
    if (size.isEmpty())
        return patch;
    CopyBackground(m_example, position, patch);
    try {
        if (placedOnExample()) {
            PlacedStampel placed = placedAsDesigned(*m_brandmerk);
            placed.renderer = &m_exampleRenderer;
            burnStampel(placed, patch, QPoint(0, 0), m_exampleGray, m_scratch, m_examplePath);
        } else {
            burnStampel(*m_brandmerk, patch, QPoint(0, 0), m_exampleGray, m_scratch, m_examplePath);
        }
    } catch (const StampelError &error) {
        // Only the gray round trip can fail here; the example stays shown.
        setExampleError(error.message());
    }
    return patch;
}

bool TfrmBrandmerk::placedOnExample() const
{
    return m_brandmerk && !m_example.isEmpty() && dependsOnPhoto(m_brandmerk->Settings());
}

StampelSettings TfrmBrandmerk::exampleSettings() const
{
    return StampelSize::placedOn(m_brandmerk->Settings(), ScrollBox1->placementArea());
}

void TfrmBrandmerk::backgroundProvider(TSBitmap &target)
{
    const QPoint at = MarkPosition(*m_brandmerk, ScrollBox1->placementArea(), QSize(target.width(), target.height()));
    m_markX = at.x();
    m_markY = at.y();
    if (!m_example.isEmpty())
        CopyBackground(m_example, at, target);
}

// --- the example strip --------------------------------------------------------

void TfrmBrandmerk::ComboBox1Activated(int index)
{
    ShowExample(index >= 0 ? ComboBox1->itemText(index) : QString());
}

void TfrmBrandmerk::ComboBox1TextEntered()
{
    const QString text = ComboBox1->currentText().trimmed();
    const int entry = exampleEntry(text);
    if (entry == ComboBox1->count() - 1)
        ShowExample(QString());
    else
        ShowExample(text);
}

void TfrmBrandmerk::SpeedButton1Click()
{
    QFileDialog dialog(this, QStringLiteral("Open example picture"));
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(kPictureFilter);
    const QString start = m_examplePath.isEmpty() ? GetMyPicturesFolder() : QFileInfo(m_examplePath).absolutePath();
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    ShowExample(path);
    // Only a picture that could be shown joins the program's list.
    if (m_settings && m_examplePath == path)
        m_settings->AddToExampleList(path);
}

// --- the stampel control --------------------------------------------------------

void TfrmBrandmerk::markPressed(TDragObject *control, Qt::MouseButton button, QPoint position)
{
    if (button == Qt::LeftButton) {
        // Changes made before the drag are a step of their own.
        endStep();
        // A copy stays at the old place, behind the one that follows the mouse.
        delete m_placeholder;
        m_placeholder = new TDragObject(ScrollBox1->viewport());
        m_placeholder->setObjectName(QStringLiteral("Placeholder"));
        m_placeholder->setAccessibleName(QStringLiteral("Stampel's old place"));
        m_placeholder->setFocusPolicy(Qt::NoFocus);
        m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_placeholder->setGeometry(control->geometry());
        m_placeholder->setPicture(control->Picture());
        m_placeholder->show();
        control->raise();
    } else if (button == Qt::RightButton) {
        openContextMenu(control->mapToGlobal(position));
    }
}

TAnchors TfrmBrandmerk::AnchorsAfterDrop(TAnchors anchor, const QRect &dropped, const QRect &old, const QRect &image)
{
    TAnchors a = anchor;
    if (a & akCenter) {
        if (!(a & (akLeft | akRight))) {
            a = 0;
            if (dropped.left() > old.left())
                a |= akRight;
            else if (dropped.left() < old.left())
                a |= akLeft;
            else
                a |= akCenter;
        }
        if (!(a & (akTop | akBottom))) {
            if (dropped.top() > old.top())
                a |= akBottom;
            else if (dropped.top() < old.top())
                a |= akTop;
            else
                a |= akCenter;
        }
        return a;
    }
    const int hc = image.left() + image.width() / 2;
    const int vc = image.top() + image.height() / 2;
    if (hc > dropped.left() && !(a & akLeft))
        a = (a & ~akRight) | akLeft;
    if (dropped.left() + dropped.width() / 2 > hc && !(a & akRight))
        a = (a | akRight) & ~akLeft;
    if (vc > dropped.top() && !(a & akTop))
        a = (a & ~akBottom) | akTop;
    if (dropped.top() + dropped.height() / 2 > vc && !(a & akBottom))
        a = (a | akBottom) & ~akTop;
    return a;
}

void TfrmBrandmerk::markReleased(TDragObject *control, Qt::MouseButton, QPoint)
{
    const QRect old = m_placeholder ? m_placeholder->geometry() : control->geometry();
    delete m_placeholder;
    // No drag was shown (a press on an edge zone, a right click): nothing moved.
    if (control->DistLeft() == 0 && control->DistRight() == 0 && control->DistTop() == 0
        && control->DistBottom() == 0)
        return;

    const QSize area = ScrollBox1->placementArea();
    const QRect image(QPoint(-ScrollBox1->scrollX(), -ScrollBox1->scrollY()), area);
    const TAnchors anchors = AnchorsAfterDrop(m_brandmerk->Anchor(), control->geometry(), old, image);
    // A stampel drawn larger or smaller on the example than designed keeps
    // its offsets at the designed size: the dragged ones scale back.
    const StampelSettings &designed = m_brandmerk->Settings();
    const bool relative = placedOnExample() && StampelSize::isRelative(designed);
    const int drawnWidth = relative ? exampleSettings().width : designed.width;
    const auto offset = [&](int dragged) {
        return relative && drawnWidth > 0 ? StampelSize::scaled(dragged, designed.width, drawnWidth) : dragged;
    };
    m_brandmerk->SetAnchor(anchors);
    if (anchors & akLeft)
        m_brandmerk->SetLeft(offset(control->DistLeft()));
    if (anchors & akRight)
        m_brandmerk->SetRight(offset(control->DistRight()));
    if (anchors & akTop)
        m_brandmerk->SetTop(offset(control->DistTop()));
    if (anchors & akBottom)
        m_brandmerk->SetBottom(offset(control->DistBottom()));
    // However long the user pauses before the next change, the drop is one
    // step.
    endStep();
    RefreshView();
    if (const QString error = m_watch->lockError(); !error.isEmpty()) {
        // The mark file's lock could not be written; the new place is held
        // all the same and saving will say whether the file can be written.
        showError(error);
    }
    Q_EMIT brandmerkPlaced(m_brandmerk.get());
}

void TfrmBrandmerk::openContextMenu(QPoint globalPosition)
{
    if (!PopupMenu1->isEmpty())
        PopupMenu1->popup(globalPosition);
}

// --- closing ------------------------------------------------------------------

void TfrmBrandmerk::showError(const QString &message)
{
    QMessageBox::critical(this, kTitle, message);
}

bool TfrmBrandmerk::queryClose()
{
    if (!maybeSave())
        return false;
    delete m_placeholder;
    // Releases the lock in the mark file, also for changes not saved.
    m_brandmerk->Changed(0);
    if (const QString error = m_watch->lockError(); !error.isEmpty()) {
        // Staying open would not make the file writable; the next start of
        // the program clears the lock where it can.
        showError(error);
    }
    return true;
}

// --- window events --------------------------------------------------------------

void TfrmBrandmerk::resizeEvent(QResizeEvent *event)
{
    TEditorWindow::resizeEvent(event);
    if (m_brandmerk)
        RefreshView();
}

bool TfrmBrandmerk::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel does nothing anywhere in the editor: it neither scrolls the
    // view nor turns the example box to another picture.
    if (event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    if (watched == m_markControl && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        placeMark();
    return TEditorWindow::eventFilter(watched, event);
}
