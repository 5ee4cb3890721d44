/*
 * Builds the installer's full-screen background and drives the whole installation from it. The
 * constructor loads the script, sizes the window to the work area and arms a single-shot timer.
 * When the timer fires, runStartupSequence opens the options, progress, register and completion
 * windows one after another, each modal over this one. While that runs, m_busy makes closeEvent
 * refuse to close, and a StampelError from any step ends the sequence with a message listing what
 * was already written. The gradient is painted row by row from gradientBlues, sized to the whole
 * screen rather than to the window.
 */
#include "installer/frmmain.h"

#include "installer/frminstallcompleted.h"
#include "installer/frminstalloptions.h"
#include "installer/frmprogress.h"
#include "installer/frmregister.h"
#include "model/imagefiles.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtDebug>

TfrmMain::TfrmMain(const QString &scriptPath, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    m_tmrStart = new QTimer(this);
    m_tmrStart->setSingleShot(true);
    m_tmrStart->setInterval(StartInterval);
    connect(m_tmrStart, &QTimer::timeout, this, &TfrmMain::tmrStartTimer);

    // The box has no parent, so it does not depend on this window; the constructor loads the
    // script before the window is shown.
    m_runner.setOnScriptError([](const QString &message) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), message);
    });
    m_runner.LoadScript(scriptPath.isEmpty() ? Files::withSeparator(Files::programFolder()) + QStringLiteral("Install.ini")
                                             : scriptPath);
    setWindowTitle(QStringLiteral("Installation ") + m_runner.Title());
    // paintEvent fills every row itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The size it has before the window manager maximises it (and keeps
    // without one): the whole work area.
    setGeometry(screen()->availableGeometry());

    // loadLogo runs before start(), so that with a logo the timer already holds
    // StartIntervalWithLogo when it starts.
    loadLogo();
    m_tmrStart->start();
}

TfrmMain::~TfrmMain() = default;

int TfrmMain::startInterval() const
{
    return m_tmrStart->interval();
}

bool TfrmMain::hasLogo() const
{
    return m_imgLogo != nullptr;
}

void TfrmMain::loadLogo()
{
    const QString logo = m_runner.Logo();
    // An empty logo setting, or a path that is not a file, leaves the background without a logo
    // and with the short interval.
    if (logo.isEmpty() || !QFileInfo(logo).isFile())
        return;
    TSBitmap picture;
    try {
        LoadGraphic(logo, picture);
    } catch (const StampelError &error) {
        // The logo only decorates the background; the installation goes on.
        qWarning().noquote() << error.message();
        return;
    }
    // An empty picture creates no label, so hasLogo stays false.
    if (picture.isEmpty())
        return;

    m_imgLogo = new QLabel(this);
    m_imgLogo->setPixmap(QPixmap::fromImage(picture.toImage()));
    m_imgLogo->resize(picture.width(), picture.height());
    const QSize screenSize = screen()->geometry().size();
    // Centred on the whole screen, like the painting. With a 1920×1080 screen and a 200×100 logo
    // this gives (860, 490).
    m_imgLogo->move(screenSize.width() / 2 - picture.width() / 2, screenSize.height() / 2 - picture.height() / 2);
    m_tmrStart->setInterval(StartIntervalWithLogo);
}

QList<int> TfrmMain::gradientBlues(int height)
{
    QList<int> blues;
    blues.reserve(height);
    double level = 255;
    // The levels run 255, 255+step, and so on, and only their low eight bits are kept. For a
    // height of 4, the step is 63.75, giving 255, 62, 126 and 190. A height of 0 or less gives an
    // empty list.
    const double step = height > 0 ? 255.0 / height : 0;
    for (int i = 0; i < height; ++i) {
        blues.append(int(level) & 0xff);
        level += step;
    }
    return blues;
}

void TfrmMain::paintEvent(QPaintEvent *)
{
    // Painted over the whole screen's size, as if the window covered it; the
    // part below the window's bottom edge is cut off.
    const QSize screenSize = screen()->geometry().size();
    const QList<int> blues = gradientBlues(screenSize.height());
    QPainter painter(this);
    for (int i = 0; i < blues.size(); ++i) {
        // blues[0] goes to the screen's bottom row and later entries climb upwards; qMax covers a
        // window wider than the screen.
        const int y = screenSize.height() - 1 - i;
        painter.fillRect(0, y, qMax(screenSize.width(), width()), 1, QColor(0, 0, blues.at(i)));
    }
    // Rows below the screen's height take the bottom row's blue, or 255 when the list is empty.
    if (height() > screenSize.height())
        painter.fillRect(0, screenSize.height(), width(), height() - screenSize.height(), QColor(0, 0, blues.value(0, 255)));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The installation's own windows are in charge while it runs; the
    // progress window has its Cancel button for stopping.
    if (m_busy)
        event->ignore();
    else
        event->accept();
}

void TfrmMain::tmrStartTimer()
{
    m_tmrStart->stop();
    runStartupSequence();
}

void TfrmMain::runStartupSequence()
{
    // From here on closeEvent ignores every close until the sequence ends.
    m_busy = true;
    bool completed = true;
    try {
        TfrmInstallOptions options(this);
        options.setOfferedFolder(m_runner.DefaultPath(), m_runner.Title());
        options.setProduct(m_runner.product());
        // After "Exit" nothing is installed; completed stays true and the background closes.
        if (options.Execute()) {
            m_runner.recordCreatedFolders(options.createdFolders());
            m_runner.SetInstallDir(options.installDir());
            bool cancelled = false;
            {
                // The inner block destroys the progress window before any following message or
                // window opens.
                TfrmProgress progress(this);
                cancelled = progress.Execute(m_runner);
            }
            if (cancelled) {
                QMessageBox::information(this, QStringLiteral("Information"), QStringLiteral("Install has been canceled"));
            } else {
                // Each register window opens only when the script has entries for it; a
                // StampelError it rethrows reaches the catch below.
                if (!m_runner.shortCuts().empty())
                    TfrmRegister(this).Execute(m_runner, TfrmRegister::ShortCuts);
                if (!m_runner.registerEntries().empty())
                    TfrmRegister(this).Execute(m_runner, TfrmRegister::RegistryEntries);
                TfrmInstallCompleted completion(this);
                completion.setAutoStart(m_runner.AutoStart());
                completion.setProblems(m_runner.problems(), m_runner.notes());
                if (completion.Execute())
                    m_runner.StartMainProgram();
            }
        }
    } catch (const StampelError &error) {
        // The sequence ends; the background stays until the user closes it.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), error.message(), QMessageBox::Ok, this);
        // The count and the full list of what the runner already wrote go into the error box.
        const QStringList left = m_runner.writtenSoFar();
        if (!left.isEmpty()) {
            box.setInformativeText(QStringLiteral("The installation has stopped. The %1 files and folders it made "
                                                  "before are left in place (see the details).")
                                       .arg(left.size()));
            box.setDetailedText(left.join(u'\n'));
        }
        box.exec();
        // The background stays open, and m_busy is cleared below so the user can close it.
        completed = false;
    }
    m_busy = false;
    if (completed)
        close();
}
