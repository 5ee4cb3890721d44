/*
 * Shows the uninstaller's one window and carries out the uninstall when asked. The constructor
 * first builds the widgets and layouts, then gives them their texts and makes Cancel the default
 * button. Pressing Uninstall calls Uninstall::run once, shows its outcome in a message box, and
 * then closes the window with accept. Cancel closes it with reject without touching anything.
 */
#include "uuninstall.h"

#include "uninstallpicture.h"
#include "uninstallsteps.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The picture is drawn at the window's device pixel ratio so it stays sharp on scaled screens,
// while the label keeps this logical size.
constexpr QSize PictureSize(128, 168); // device-independent pixels
constexpr int ExplanationWidth = 260;  // pixels; the text wraps within
// Counted as line breaks in the details text. With 14 breaks (15 lines) the details show in the
// box itself; with 15 or more they move behind "Show Details...".
constexpr int MaxInformativeLines = 15; // more go into the message box's details
} // namespace

TForm1::TForm1(QWidget *parent)
    : QDialog(parent)
{
    // This order is needed because FormCreate sets texts and focus on widgets that only exist once
    // createControls has made them.
    createControls();
    FormCreate();
}

void TForm1::createControls()
{
    setObjectName(QStringLiteral("Form1"));

    imgPicture = new QLabel(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setPixmap(uninstallPicture(PictureSize, devicePixelRatioF()));
    imgPicture->setFixedSize(PictureSize);

    gbxExplanation = new QGroupBox(this);
    gbxExplanation->setObjectName(QStringLiteral("gbxExplanation"));
    lblExplanation = new QLabel(gbxExplanation);
    lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
    lblExplanation->setWordWrap(true);
    lblExplanation->setFixedWidth(ExplanationWidth);
    lblExplanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *frameLayout = new QVBoxLayout(gbxExplanation);
    // The stretches above and below the label centre its wrapped text vertically in the group box.
    frameLayout->addStretch();
    frameLayout->addWidget(lblExplanation);
    frameLayout->addStretch();

    btnStart = new QPushButton(this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnStart, &QPushButton::clicked, this, &TForm1::btnStartClick);
    connect(btnCancel, &QPushButton::clicked, this, &TForm1::btnCancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);

    auto *right = new QVBoxLayout;
    // Stretch factor 1 gives the group box any extra height, so the buttons keep their natural
    // height below it.
    right->addWidget(gbxExplanation, 1);
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(imgPicture, 0, Qt::AlignTop);
    layout->addLayout(right);
    // The window cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm1::FormCreate()
{
    setWindowTitle(QStringLiteral("Uninstall Stampelier"));
    lblExplanation->setText(QStringLiteral("Click 'uninstall' to remove Stampelier software and delete saved "
                                           "stampels. Click 'cancel' to cancel uninstalling"));
    btnStart->setText(QStringLiteral("Uninstall"));
    btnCancel->setText(QStringLiteral("Cancel"));

    // Enter cancels: "Cancel" is the default button and starts with the focus.
    btnCancel->setDefault(true);
    btnCancel->setFocus();
    // Takes the context-help button off the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TForm1::btnStartClick()
{
    // Neither button is enabled again: the run happens only once, and the window closes after the
    // box.
    btnStart->setEnabled(false);
    btnCancel->setEnabled(false);
    // run blocks until it is finished, so the wait cursor covers all of it. It is restored before
    // the box opens, so the box shows the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Uninstall::Result result = Uninstall::run();
    QApplication::restoreOverrideCursor();

    QMessageBox box(this);
    switch (result.outcome) {
    case Uninstall::Outcome::RemovedAlready:
    case Uninstall::Outcome::Uninstalled:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Information"));
        break;
    case Uninstall::Outcome::Incomplete:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Warning"));
        break;
    case Uninstall::Outcome::Refused:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Error"));
        break;
    }
    // The title line comes from the outcome alone, while the details come from the whole result.
    box.setText(Uninstall::message(result.outcome));
    // A long list goes behind "Show Details..." so that the box fits the screen.
    const QString details = Uninstall::details(result);
    if (details.count(u'\n') < MaxInformativeLines) {
        box.setInformativeText(details);
    } else {
        box.setInformativeText(QStringLiteral("The details list what was left."));
        box.setDetailedText(details);
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // The window is accepted whatever the outcome, Refused and Incomplete included. The dialog's
    // result only says that the uninstall was tried.
    accept();
}

void TForm1::btnCancelClick()
{
    // Closes the window without calling Uninstall::run.
    reject();
}
