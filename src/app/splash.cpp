#include "app/splash.h"

#include "desktop/appresources.h"
#include "desktop/screenplacement.h"
#include "model/imagefiles.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    initAppResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Stampelier"));
    setWindowIcon(programIcon());

    // A panel with a raised bevel fills the window; the picture fills the
    // panel inside the bevel's one pixel on each side.
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Image1 = new QLabel(Panel1);
    Image1->setScaledContents(true);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(Image1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);

    loadLogo();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), DesignSize);
    setGeometry(windowGeometry(m_picture.size(), area));
    setFixedSize(size());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(CloseAfterMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);
    Timer1->start();
}

QRect TfrmSplash::windowGeometry(QSize picture, const QRect &screen)
{
    const QSize window = picture.isEmpty() ? DesignSize : picture + QSize(2, 2);
    return {centredOnScreen(window, screen), window};
}

void TfrmSplash::loadLogo()
{
    const QString path = QDir(Files::programFolder()).filePath(QStringLiteral("logo.jpg"));
    if (!QFileInfo(path).isFile())
        return;
    // A damaged logo must not keep the program from starting: the splash
    // then looks as it does without one.
    try {
        TSBitmap bitmap;
        LoadGraphic(path, bitmap);
        if (!bitmap.isEmpty())
            m_picture = QPixmap::fromImage(bitmap.toImage());
    } catch (const StampelError &) {
        m_picture = QPixmap();
    }
    Image1->setPixmap(m_picture);
}

void TfrmSplash::showAndPaint()
{
    show();
    raise();
    // The window system maps the window asynchronously; let it do so (and
    // nothing the user does) for a moment, so the picture is on screen before
    // the start goes on without handling events.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    repaint();
}

void TfrmSplash::Timer1Timer()
{
    Timer1->stop();
    close();
}
