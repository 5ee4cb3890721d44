/*
 * Builds the modal prompt shown when a stampel chosen for opening still holds unsaved edits, and
 * reports the user's answer. The constructor lays out a warning icon, two texts, two radio buttons
 * and OK/Cancel. Execute runs the dialog and OpenAnyway reads the radio choice afterwards, so a
 * caller reads OpenAnyway only after Execute has returned. OK accepts and Cancel rejects; nothing
 * else is stored.
 */
#include "desktop/frmbrandmerklock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmBrandmerkLock::TfrmBrandmerkLock(QWidget *parent)
    : QDialog(parent)
{
    createControls();
}

void TfrmBrandmerkLock::createControls()
{
    setWindowTitle(QStringLiteral("Melding"));

    auto *icon = new QLabel(this);
    // The current style sizes and draws the icon as its message boxes would, so the prompt follows
    // the platform's look.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);

    Label1 = new QLabel(QStringLiteral("The stampel you selected for opening has been modified and last changes "
                                       "have not yet been saved."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("What would you like to do:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    rbDoNotOpen = new QRadioButton(QStringLiteral("Do not open selected stampel"), this);
    rbDoNotOpen->setObjectName(QStringLiteral("rbDoNotOpen"));
    // Checked from the start, so pressing OK without touching the choice keeps the stampel closed.
    // The two radio buttons share this parent, which by Qt's default makes them exclude each
    // other.
    rbDoNotOpen->setChecked(true);
    rbOpenAnyway = new QRadioButton(QStringLiteral("Open stampel and discard latest changes"), this);
    rbOpenAnyway->setObjectName(QStringLiteral("rbOpenAnyway"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK takes Enter from anywhere in the dialog, with whichever choice is
    // checked.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addSpacing(8);
    texts->addWidget(Label2);
    texts->addWidget(rbDoNotOpen);
    texts->addWidget(rbOpenAnyway);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(6);
    top->addLayout(texts, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog exactly as large as its layout needs and not resizable.
    // Label1's fixed 340 pixels, wrapped, therefore set its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Label1->setFixedWidth(340);

    // The choice first: a keyboard user picks it with the arrow keys, then
    // Enter presses OK.
    rbDoNotOpen->setFocus();
    setTabOrder(rbDoNotOpen, rbOpenAnyway);
    setTabOrder(rbOpenAnyway, btnOK);
    setTabOrder(btnOK, btnCancel);
}

bool TfrmBrandmerkLock::Execute()
{
    // exec blocks until the dialog closes. The radio buttons outlive it, so OpenAnyway can still
    // be read afterwards.
    return exec() == QDialog::Accepted;
}

bool TfrmBrandmerkLock::OpenAnyway() const
{
    // Reads the radio button directly: after a Cancel it still reports whatever was checked, which
    // is why callers test Execute first.
    return rbOpenAnyway->isChecked();
}
