/*
 * Shows the copying and lets the user cancel between files. Execute hooks this window into the
 * runner's group and file callbacks, shows itself without a modal loop, and calls InstallFiles,
 * which does all the copying inside that call. The callbacks advance both bars and are the only
 * place where events are processed. A Cancel click or Escape therefore only sets m_cancelRequest
 * until the next file starts. The Detach guard unhooks the callbacks on every way out of Execute,
 * including an exception.
 */
#include "installer/frmprogress.h"

#include "installer/installrunner.h"
#include "installer/navyprogressbar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmProgress::TfrmProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Installation in progress"));

    lblFile = new QLabel;
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextFormat(Qt::PlainText);
    pbGroup = new TNavyProgressBar;
    pbGroup->setObjectName(QStringLiteral("pbGroup"));
    lblComplete = new QLabel(QStringLiteral("Complete installation"));
    pbTotal = new TNavyProgressBar;
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgress::btnCancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblFile);
    layout->addWidget(pbGroup);
    layout->addSpacing(6);
    layout->addWidget(lblComplete);
    layout->addWidget(pbTotal);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The window is at least 420 wide, with its height taken from the layout's size hint.
    setFixedSize(QSize(420, 0).expandedTo(sizeHint()));
}

bool TfrmProgress::Execute(TInstallRunner &runner)
{
    // The flags are reset, so a window used again starts without an earlier request.
    m_cancelRequest = false;
    m_cancelled = false;
    m_runner = &runner;
    runner.SetOnGroupStart([this](TInstallGroup &group, int count) { OnGroupStart(group, count); });
    runner.SetOnFileStart([this](TInstallObject &entry) { OnFileStart(entry); });
    // The runner outlives this window: take the callbacks back however the
    // copying ends.
    struct Detach {
        TInstallRunner &runner;
        ~Detach()
        {
            runner.SetOnGroupStart({});
            runner.SetOnFileStart({});
        }
    } detach{runner};

    // pbTotal gets one step per entry; pbGroup stays at 0..0 until the first group gives it a
    // range.
    pbTotal->setRange(0, runner.groups().entryCount());
    pbTotal->setValue(0);
    pbGroup->setRange(0, 0);
    pbGroup->setValue(0);
    // show rather than exec, because InstallFiles below blocks this thread until the copying ends.
    show();
    placeOnScreen();
    runner.InstallFiles();
    // Not close(): that would ask QDialog::reject, which here requests a cancel.
    hide();
    return m_cancelled;
}

void TfrmProgress::placeOnScreen()
{
    const QRect screenArea = screen()->geometry();
    // The window is centred horizontally, with its bottom edge 50 pixels above the screen's
    // bottom. On a 1920×1080 screen with a 420×120 window it lands at (750, 910).
    move(screenArea.left() + (screenArea.width() - width()) / 2, screenArea.bottom() + 1 - height() - 50);
}

void TfrmProgress::OnGroupStart(TInstallGroup &, int entryCount)
{
    // Each group resets the group bar to its own entry count.
    pbGroup->setRange(0, entryCount);
    pbGroup->setValue(0);
}

void TfrmProgress::OnFileStart(TInstallObject &entry)
{
    lblFile->setText(entry.name());
    // Both bars step as a file starts, so after the n-th file of a group pbGroup stands at n.
    pbGroup->stepIt();
    pbTotal->stepIt();
    // The window is painted at once, because no event loop runs between files.
    repaint();
    // The only moment the window reacts: "Cancel" is pressed here.
    QCoreApplication::processEvents();
    if (!m_cancelRequest)
        return;
    const auto answer = QMessageBox::question(this, QStringLiteral("Confirm"),
                                              QStringLiteral("Wilt u de installatie afbreken?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // m_cancelled is what Execute returns once InstallFiles has come back.
        m_runner->Cancel();
        m_cancelled = true;
    } else {
        // "No" clears the request, so the next file asks again only after another Cancel.
        m_cancelRequest = false;
    }
}

void TfrmProgress::btnCancelClick()
{
    m_cancelRequest = true;
}

void TfrmProgress::reject()
{
    // Escape only sets the request; the question comes when the next file starts.
    btnCancelClick();
}
