/*
 * Shows a small notice and runs one runner job from a timer inside the dialog's own modal loop, so
 * the notice is on screen before the blocking work starts. An exception from the job is stored,
 * and Execute rethrows it once the loop has ended.
 */
#include "installer/frmregister.h"

#include "installer/installerpicture.h"
#include "installer/installrunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TfrmRegister::TfrmRegister(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QString());
    imgPicture = new QLabel;
    imgPicture->setPixmap(InstallerPicture::tile(InstallerPicture::Shortcut, 40, devicePixelRatioF()));
    lblNotice = new QLabel;
    lblNotice->setObjectName(QStringLiteral("lblNotice"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(imgPicture);
    layout->addSpacing(12);
    layout->addWidget(lblNotice, 1);
    setFixedSize(QSize(280, 0).expandedTo(sizeHint()));

    m_timer = new QTimer(this);
    m_timer->setInterval(NoticeDelay);
    connect(m_timer, &QTimer::timeout, this, &TfrmRegister::tmrNoticeTimer);
}

QString TfrmRegister::notice() const
{
    return lblNotice->text();
}

void TfrmRegister::Execute(TInstallRunner &runner, Job job)
{
    m_runner = &runner;
    m_job = job;
    m_error = nullptr;
    lblNotice->setText(job == ShortCuts ? QStringLiteral("Create shortcut") : QStringLiteral("Update register"));
    // The timer starts before exec, so its first timeout arrives inside exec's loop.
    m_timer->start();
    exec();
    if (m_error)
        std::rethrow_exception(m_error);
}

void TfrmRegister::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The notice is centred on the whole screen.
    move(screen()->geometry().center() - QPoint(width() / 2, height() / 2));
}

void TfrmRegister::tmrNoticeTimer()
{
    // The notice is painted now, because the job below blocks the event loop.
    repaint();
    // The timer is not single-shot; stopping it keeps the job from running twice.
    m_timer->stop();
    // An exception must not cross the event loop; it is handed on after it.
    try {
        if (m_job == ShortCuts)
            m_runner->CreateShortCuts();
        else
            m_runner->UpdateRegister();
    } catch (...) {
        m_error = std::current_exception();
    }
    // accept ends exec whether or not the job failed; Execute then rethrows any stored error.
    accept();
}
