#include "installer/frminstallcompleted.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TfrmInstallCompleted::TfrmInstallCompleted(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Information"));

    auto *picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    lblCompleted = new QLabel(QStringLiteral("Installation has been completed successfully."));
    cbRunProgram = new QCheckBox(QStringLiteral("Run program"));
    cbRunProgram->setObjectName(QStringLiteral("cbRunProgram"));
    cbRunProgram->setVisible(false);
    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(lblCompleted);
    text->addSpacing(8);
    text->addWidget(cbRunProgram);
    text->addStretch();
    auto *message = new QHBoxLayout;
    message->addWidget(picture);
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
    setFixedSize(QSize(360, 0).expandedTo(layout()->totalSizeHint()));
}

void TfrmInstallCompleted::setAutoStart(bool autoStart)
{
    m_autoStart = autoStart;
    cbRunProgram->setVisible(autoStart);
    cbRunProgram->setChecked(autoStart);
    fitSize();
}

bool TfrmInstallCompleted::Execute()
{
    exec();
    return m_autoStart && cbRunProgram->isChecked();
}

void TfrmInstallCompleted::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    move(screen()->geometry().center() - QPoint(width() / 2, height() / 2));
}
