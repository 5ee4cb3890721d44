#include "desktop/frmbrandmerkexample.h"

#include "desktop/screenplacement.h"
#include "model/keyedimage.h"
#include "model/tsbitmap.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Room beside and under the picture, in pixels.
constexpr int kExtraWidth = 5;
constexpr int kExtraHeight = 30;
// "Close" keeps this distance from the window's right edge.
constexpr int kCloseMargin = 5;

} // namespace

TfrmBrandmerkExample::TfrmBrandmerkExample(QWidget *parent)
    : QDialog(parent)
{
    createControls();
}

void TfrmBrandmerkExample::createControls()
{
    setWindowTitle(QStringLiteral("Stampel example"));

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image1);
    // The transparent parts of the stampel show the window's own background.
    ScrollBox1->viewport()->setBackgroundRole(QPalette::Window);
    Image1->setBackgroundRole(QPalette::Window);

    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(kCloseMargin, 4, kCloseMargin, 4);
    bar->addStretch(1);
    bar->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(Panel1);
    btnClose->setFocus();
}

void TfrmBrandmerkExample::prepare(const TSBitmap &picture, const QString &name)
{
    prepare(keyedImage(picture), name);
}

void TfrmBrandmerkExample::prepare(const QImage &picture, const QString &name)
{
    setWindowTitle(QStringLiteral("Stampel example ") + name);
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->resize(picture.width(), picture.height());
    Image1->setAccessibleName(windowTitle());

    // As large as the picture with a little room and the bar, but never
    // larger than the screen (the picture then scrolls) and never too narrow
    // for the bar.
    QSize size(picture.width() + kExtraWidth, picture.height() + Panel1->sizeHint().height() + kExtraHeight);
    size = size.expandedTo(QSize(Panel1->sizeHint().width(), 0));
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableSize());
    resize(size);
    if (screen)
        move(centredOnScreen(size, screen->availableGeometry()));
}

void TfrmBrandmerkExample::ShowExampleOf(const TSBitmap &picture, const QString &name)
{
    prepare(picture, name);
    exec();
}

void TfrmBrandmerkExample::ShowExampleOf(const QImage &picture, const QString &name)
{
    prepare(picture, name);
    exec();
}
