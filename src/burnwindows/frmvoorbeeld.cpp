#include "burnwindows/frmvoorbeeld.h"

#include "burnwindows/pictureview.h"
#include "model/tsbitmap.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<TfrmVoorbeeld> g_instance;

// The two view buttons' pictures, drawn for the palette: a frame with arrows
// pointing inwards (fit), and "1:1" (original size).
QIcon modeIcon(TfrmVoorbeeld::ViewMode mode, const QColor &ink)
{
    QIcon icon;
    for (int size : {24, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        QPen pen(ink, 1.6);
        painter.setPen(pen);
        if (mode == TfrmVoorbeeld::FitToWindow) {
            painter.drawRect(QRectF(3, 3, 18, 18));
            const QPointF corners[4] = {{6, 6}, {18, 6}, {6, 18}, {18, 18}};
            for (const QPointF &corner : corners) {
                const QPointF inward = corner + QPointF(corner.x() < 12 ? 4 : -4, corner.y() < 12 ? 4 : -4);
                painter.drawLine(corner, inward);
                painter.drawLine(inward, inward + QPointF(corner.x() < 12 ? -2.5 : 2.5, 0));
                painter.drawLine(inward, inward + QPointF(0, corner.y() < 12 ? -2.5 : 2.5));
            }
        } else {
            QFont font = painter.font();
            font.setPixelSize(11);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1:1"));
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QToolButton *modeButton(const QString &name, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setCheckable(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

TfrmVoorbeeld::TfrmVoorbeeld(QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Example"));

    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    const QColor ink = palette().color(QPalette::ButtonText);
    btnFit = modeButton(QStringLiteral("btnFit"), QStringLiteral("Fit to screen"), modeIcon(FitToWindow, ink));
    btnOriginal = modeButton(QStringLiteral("btnOriginal"), QStringLiteral("Original size"),
                             modeIcon(OriginalSize, ink));
    m_modes = new QButtonGroup(this);
    m_modes->addButton(btnOriginal, OriginalSize);
    m_modes->addButton(btnFit, FitToWindow);
    // A click on the pressed button fits again (after the window was
    // resized); a screen reader presses a toggle button by toggling it.
    connect(m_modes, &QButtonGroup::idClicked, this, &TfrmVoorbeeld::SetViewMode);
    connect(m_modes, &QButtonGroup::idToggled, this, [this](int mode, bool checked) {
        if (checked && mode != m_viewMode)
            SetViewMode(mode);
    });
    btnOriginal->setChecked(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(btnClose);
    bar->addSpacing(12);
    bar->addWidget(btnFit);
    bar->addWidget(btnOriginal);
    bar->addStretch();

    Image1 = new PictureView;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Example"));
    m_canvas = new QWidget;
    Image1->setParent(m_canvas);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setWidget(m_canvas);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    bar->setContentsMargins(6, 0, 6, 0);
    layout->addLayout(bar);
    layout->addWidget(ScrollBox1, 1);
    resize(800, 600);
}

TfrmVoorbeeld *TfrmVoorbeeld::instance(QWidget *owner)
{
    if (!g_instance) {
        // Owned by the outermost window (the main window), which outlives
        // every burn window.
        QWidget *root = owner;
        while (root && root->parentWidget())
            root = root->parentWidget();
        g_instance = new TfrmVoorbeeld(root);
        g_instance->m_home = root;
    }
    QWidget *host = owner ? owner->window() : nullptr;
    if (host != g_instance->m_host) {
        if (g_instance->m_host)
            g_instance->m_host->removeEventFilter(g_instance);
        g_instance->m_host = host;
        if (host && host != g_instance->m_home)
            host->installEventFilter(g_instance);
    }
    return g_instance;
}

void TfrmVoorbeeld::returnToOwner()
{
    if (parentWidget() != m_home)
        setParent(m_home, windowFlags());
}

void TfrmVoorbeeld::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Not while the window manager minimizes it: only a real hide.
    if (!event->spontaneous())
        QMetaObject::invokeMethod(this, [this] {
            if (!isVisible())
                returnToOwner();
        }, Qt::QueuedConnection);
}

bool TfrmVoorbeeld::eventFilter(QObject *watched, QEvent *event)
{
    // The burn window closes: the preview goes with it, and stays for the
    // next one.
    if (watched == m_host && event->type() == QEvent::Hide && !event->spontaneous()) {
        hide();
        returnToOwner();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVoorbeeld::ShowPicture(const TSBitmap &picture)
{
    ShowPicture(picture.toImage());
}

void TfrmVoorbeeld::ShowPicture(const QImage &picture)
{
    Image1->setPicture(picture.copy());
    // A modal window (the burn window) blocks every window but its own.
    if (m_host && parentWidget() != m_host) {
        hide();
        setParent(m_host, windowFlags());
    }
    if (!isVisible()) {
        // The window manager maximizes a moment after the window appears;
        // until then a fitted view follows the window's size.
        m_opening = true;
        QTimer::singleShot(500, this, [this] { m_opening = false; });
        showMaximized();
    }
    SetViewMode(m_viewMode);
    raise();
    activateWindow();
}

QSize TfrmVoorbeeld::fitSize(QSize picture, QSize area, int *steps)
{
    double w = picture.width();
    double h = picture.height();
    // A window too small to leave 30 pixels would never be fitted: the
    // picture then shrinks to a single pixel and stops.
    const double maxW = std::max(1, area.width() - 30);
    const double maxH = std::max(1, area.height() - 30);
    int count = 0;
    while (w > maxW || h > maxH) {
        w *= 0.99;
        h *= 0.99;
        ++count;
    }
    if (steps)
        *steps = count;
    return QSize(int(w), int(h));
}

QPoint TfrmVoorbeeld::centredPosition(QSize view, QSize area)
{
    int left = area.width() / 2 - view.width() / 2;
    int top = area.height() / 2 - view.height() / 2;
    return QPoint(left < 1 ? 0 : left, top < 1 ? 0 : top);
}

QSize TfrmVoorbeeld::areaSize() const
{
    return ScrollBox1->maximumViewportSize();
}

QRect TfrmVoorbeeld::viewGeometry() const
{
    return Image1->geometry();
}

void TfrmVoorbeeld::SetViewMode(int mode)
{
    m_viewMode = mode == FitToWindow ? FitToWindow : OriginalSize;
    m_modes->button(m_viewMode)->setChecked(true);
    const QSize picture = Image1->picture().size();
    Image1->resize(m_viewMode == FitToWindow ? fitSize(picture, areaSize()) : picture);
    CenterPicture();
}

void TfrmVoorbeeld::CenterPicture()
{
    const QSize area = areaSize();
    const QPoint at = centredPosition(Image1->size(), area);
    Image1->move(at);
    // The content reaches as far as the view does, and fills the area at
    // least, so the scroll bars appear exactly when the view is larger.
    m_canvas->resize(std::max(area.width(), at.x() + Image1->width()),
                     std::max(area.height(), at.y() + Image1->height()));
}

void TfrmVoorbeeld::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_opening)
        SetViewMode(m_viewMode);
    else
        CenterPicture();
}
