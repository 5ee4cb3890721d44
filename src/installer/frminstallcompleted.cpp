/*
 * Builds the installer's closing window and adapts it to what happened. setProblems switches the
 * title, icon and headline between success, success with notes and failed steps, and fills the
 * list below. setAutoStart shows the "Run program" box. Both setters may be called in either order
 * before Execute, because each one re-measures the window through fitSize. Execute runs the dialog
 * modally and reports the box.
 */
#include "installer/frminstallcompleted.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TfrmInstallCompleted::TfrmInstallCompleted(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Information"));

    imgIcon = new QLabel;
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    imgIcon->setAlignment(Qt::AlignTop);
    lblCompleted = new QLabel(QStringLiteral("Installation has been completed successfully."));
    lblCompleted->setObjectName(QStringLiteral("lblCompleted"));
    memProblems = new QPlainTextEdit;
    memProblems->setObjectName(QStringLiteral("memProblems"));
    memProblems->setAccessibleName(QStringLiteral("Failed steps"));
    memProblems->setReadOnly(true);
    // Messages name long paths: wrapped anywhere, they are read without scrolling.
    memProblems->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memProblems->setFixedHeight(140);
    // Hidden until setProblems has something to list, so a plain success stays a small window.
    memProblems->setVisible(false);
    lblCompleted->setBuddy(memProblems);
    cbRunProgram = new QCheckBox(QStringLiteral("Run program"));
    cbRunProgram->setObjectName(QStringLiteral("cbRunProgram"));
    cbRunProgram->setVisible(false);
    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(lblCompleted);
    text->addWidget(memProblems);
    text->addSpacing(8);
    text->addWidget(cbRunProgram);
    text->addStretch();
    auto *message = new QHBoxLayout;
    message->addWidget(imgIcon);
    message->addSpacing(8);
    message->addLayout(text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(message, 1);
    layout->addLayout(buttons);
    fitSize();
}

void TfrmInstallCompleted::fitSize()
{
    layout()->activate();
    // isVisibleTo is used because the setters run before the window is shown, when isVisible would
    // still be false. With the list the window is 560 wide so long messages fit, and 360 without
    // it. Activating the layout first makes totalSizeHint count the widgets just shown or hidden.
    const int width = memProblems->isVisibleTo(this) ? 560 : 360;
    setFixedSize(QSize(width, 0).expandedTo(layout()->totalSizeHint()));
}

void TfrmInstallCompleted::setAutoStart(bool autoStart)
{
    m_autoStart = autoStart;
    cbRunProgram->setVisible(autoStart);
    // Shown ticked, so starting the program is the default once it is offered.
    cbRunProgram->setChecked(autoStart);
    fitSize();
}

void TfrmInstallCompleted::setProblems(const QStringList &problems, const QStringList &notes)
{
    const bool failed = !problems.isEmpty();
    setWindowTitle(failed ? QStringLiteral("Warning") : QStringLiteral("Information"));
    imgIcon->setPixmap(style()->standardIcon(failed ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation)
                           .pixmap(32, 32));
    lblCompleted->setText(failed            ? QStringLiteral("Installation has been completed, but these steps failed:")
                          : notes.isEmpty() ? QStringLiteral("Installation has been completed successfully.")
                                            : QStringLiteral("Installation has been completed successfully. Please note:"));
    // Failures come first, then notes, separated by blank lines: problems {"a"} and notes {"b"}
    // give "a", an empty line, then "b".
    memProblems->setPlainText((problems + notes).join(QStringLiteral("\n\n")));
    memProblems->setVisible(failed || !notes.isEmpty());
    fitSize();
}

bool TfrmInstallCompleted::Execute()
{
    exec();
    // Close accepts and Esc rejects, and either way the box is read afterwards; m_autoStart keeps
    // the result false when the box was never offered.
    return m_autoStart && cbRunProgram->isChecked();
}

void TfrmInstallCompleted::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the window on its screen's full geometry once its size is final.
    move(screen()->geometry().center() - QPoint(width() / 2, height() / 2));
}
