/*
 * Builds a small modal question: two radio buttons, folder only or with subfolders, plus OK and
 * Cancel. Execute maps the outcome of exec to a Choice. Both radio buttons are children of one
 * group box, and Qt's automatic exclusivity among siblings makes them exclusive without a button
 * group.
 */
#include "burnwindows/frmscanafbeelding.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmScanAfbeelding::TfrmScanAfbeelding(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Scan images"));

    Label1 = new QLabel(QStringLiteral("You instructed to scan all images in the directory"));
    Label2 = new QLabel(QStringLiteral("Please instruct what to do"));
    rbFolderOnly = new QRadioButton(QStringLiteral("Scan selected directory only"));
    rbFolderOnly->setObjectName(QStringLiteral("rbFolderOnly"));
    rbSubfolders = new QRadioButton(QStringLiteral("Scan selected directory including all subdirectories"));
    rbSubfolders->setObjectName(QStringLiteral("rbSubfolders"));
    // Folder only is preselected, so pressing OK without touching anything gives FolderOnly.
    rbFolderOnly->setChecked(true);

    auto *choices = new QGroupBox;
    auto *choiceLayout = new QVBoxLayout(choices);
    choiceLayout->addWidget(rbFolderOnly);
    choiceLayout->addWidget(rbSubfolders);

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK is pressed by Enter.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(choices);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmScanAfbeelding::Choice TfrmScanAfbeelding::Execute()
{
    if (exec() != QDialog::Accepted)
        return Cancelled;
    // The buttons are read only after acceptance; a rejected dialog never looks at them.
    return rbSubfolders->isChecked() ? WithSubfolders : FolderOnly;
}
