/*
 * Progress window of a burn that runs on the window's own thread. The burn's calls (fileCount,
 * fileStarting, fileDone, notice, waiting) update the bar, the file name and the times, and each
 * calls processEvents so repaints and the Cancel button work mid-burn. fileCount must come first,
 * because it starts the clock and sets the bar's range. Cancel asks first, then tells m_engine and
 * hides the window. Finish shows the notes that were collected and then closes. closeEvent refuses
 * every close until m_closing is set.
 */
#include "burnwindows/frmbranddialog.h"

#include "burn/timeleft.h"
#include "burnwindows/burnwindows.h"
#include "desktop/screenplacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The times are redrawn at most this often (ms); the bar and the name at
// every file.
constexpr qint64 kTimesInterval = 250;
// Notes listed in the completion message at most; the rest are counted.
constexpr int kNoticesShown = 12;

} // namespace

TfrmBrandDialog::TfrmBrandDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Burning in progress"));

    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setMinimumWidth(360);
    // Ignored width, so a long path never widens the fixed-size window; showElidedFileName
    // shortens it instead.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFormat(QStringLiteral("%v of %m"));
    ProgressBar1->setAccessibleName(QStringLiteral("Files begun"));
    // A range of 0 to 0 shows a busy bar until SetFileCount sets the real count.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    lblElapsed = new QLabel;
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    lblTimeLeft = new QLabel;
    lblTimeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    lblTimeLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Button1 = new QPushButton(QStringLiteral("Cancel"));
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &TfrmBrandDialog::Button1Click);

    auto *times = new QHBoxLayout;
    times->addWidget(lblElapsed);
    times->addStretch();
    times->addWidget(lblTimeLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(times);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // At least 480 wide; the height follows the contents, and both stay fixed.
    setFixedSize(QSize(480, 0).expandedTo(sizeHint()));
    // Before any file this shows an elapsed time of 0:00 and "estimating...", since
    // estimateSecondsLeft returns a negative value while nothing is done.
    updateTimes(true);
}

void TfrmBrandDialog::ShowFileName(const QString &text)
{
    m_fileName = text;
    showElidedFileName();
    // repaint() paints at once instead of waiting for the next pass of the event loop.
    Label1->repaint();
}

// A long path loses its middle, so that folder and file name both show.
void TfrmBrandDialog::showElidedFileName()
{
    Label1->setText(Label1->fontMetrics().elidedText(m_fileName, Qt::ElideMiddle, Label1->width()));
    Label1->setToolTip(m_fileName);
    Label1->setAccessibleName(m_fileName);
}

void TfrmBrandDialog::SetFileCount(int count)
{
    m_count = count;
    ProgressBar1->setRange(0, count);
    ProgressBar1->setValue(0);
    ProgressBar1->repaint();
}

void TfrmBrandDialog::StepProgress()
{
    // Capped at the maximum, so extra starts never run past the count.
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    ProgressBar1->repaint();
}

int TfrmBrandDialog::position() const
{
    return ProgressBar1->value();
}

int TfrmBrandDialog::maximum() const
{
    return ProgressBar1->maximum();
}

QString TfrmBrandDialog::timeText() const
{
    return lblElapsed->text() + QLatin1Char(' ') + lblTimeLeft->text();
}

void TfrmBrandDialog::Finish()
{
    updateTimes(true);
    // Dropped so the completion message is not hidden behind this window.
    setStaysOnTop(false);
    QString details;
    if (!m_notices.isEmpty()) {
        QStringList shown = m_notices.mid(0, kNoticesShown);
        if (m_notices.size() > kNoticesShown)
            shown << QStringLiteral("... and %1 more.").arg(m_notices.size() - kNoticesShown);
        details = QStringLiteral("Please note:\n") + shown.join(QLatin1Char('\n'));
    }
    burnMessage(this, QMessageBox::Information, QStringLiteral("Burning completed succesfully"), QMessageBox::Ok,
                details);
    // Lets closeEvent accept the close() that follows.
    m_closing = true;
    close();
}

void TfrmBrandDialog::fileCount(int count)
{
    // Elapsed time and the rate are measured from here.
    m_clock.start();
    m_done = 0;
    SetFileCount(count);
    updateTimes(true);
}

void TfrmBrandDialog::fileStarting(int, const QString &path)
{
    // The bar counts files begun, so it advances when a file starts rather than when it finishes.
    StepProgress();
    ShowFileName(path);
    letInputIn();
}

void TfrmBrandDialog::fileDone(int, const QString &, const QString &)
{
    ++m_done;
    updateTimes(false);
    letInputIn();
}

void TfrmBrandDialog::notice(int, const QString &path, const QString &text)
{
    m_notices << QStringLiteral("%1: %2").arg(path, text);
}

void TfrmBrandDialog::waiting()
{
    updateTimes(false);
    letInputIn();
}

void TfrmBrandDialog::letInputIn()
{
    // Repaints, and the Cancel button with its question, happen here.
    QCoreApplication::processEvents();
}

void TfrmBrandDialog::updateTimes(bool force)
{
    const qint64 now = m_clock.isValid() ? m_clock.elapsed() : 0;
    // Unforced updates are redrawn at most every 250 ms, except for the first, drawn while
    // m_timesShownAt is still negative.
    if (!force && m_timesShownAt >= 0 && now - m_timesShownAt < kTimesInterval)
        return;
    m_timesShownAt = now;
    const double seconds = double(now) / 1000.0;
    lblElapsed->setText(QStringLiteral("Elapsed time: %1").arg(formatDuration(seconds)));
    const double left = estimateSecondsLeft(m_done, m_count, seconds);
    // Once every file is done, 0:00 is shown instead of an estimate.
    if (m_count > 0 && m_done >= m_count)
        lblTimeLeft->setText(QStringLiteral("Time left: 0:00"));
    else if (left < 0)
        lblTimeLeft->setText(QStringLiteral("Time left: estimating..."));
    else
        lblTimeLeft->setText(QStringLiteral("Time left: about %1").arg(formatDuration(left)));
}

void TfrmBrandDialog::Button1Click()
{
    // processEvents can deliver a second click or Escape while the question is open or after
    // cancelling; both are ignored.
    if (m_asking || m_cancelled)
        return;
    m_asking = true;
    // The question must not hide behind a window that stays on top.
    setStaysOnTop(false);
    const auto answer = burnMessage(this, QMessageBox::Question, QStringLiteral("Would you like to abort burning?"),
                                    QMessageBox::Yes | QMessageBox::No);
    m_asking = false;
    if (answer == QMessageBox::Yes) {
        m_cancelled = true;
        if (m_engine)
            m_engine->cancel();
        m_closing = true;
        // Hidden, not closed; m_closing lets a later close() through.
        hide();
        return;
    }
    // On "No" the window goes back on top.
    setStaysOnTop(true);
}

void TfrmBrandDialog::setStaysOnTop(bool onTop)
{
    // Returns early when nothing changes, because setWindowFlag hides the window.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window's flags hides it.
    if (visible)
        show();
}

void TfrmBrandDialog::reject()
{
    // Escape goes through the same question as Cancel instead of closing the dialog.
    Button1Click();
}

void TfrmBrandDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once: a window shown again after its flags changed stays where it is.
    if (!m_placed)
        centreOnScreen(this);
    m_placed = true;
}

void TfrmBrandDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The name is elided again for the new width.
    showElidedFileName();
}

void TfrmBrandDialog::closeEvent(QCloseEvent *event)
{
    // No close box: the window closes when the burn ends or is cancelled.
    if (m_closing)
        QWidget::closeEvent(event); // not QDialog's, which would ask as Cancel does
    else
        event->ignore();
}
