#include "app/aboutbox.h"

#include "desktop/appresources.h"
#include "desktop/screenplacement.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
    , m_maker(MakerInfo::load(MakerInfo::fileBesideProgram()))
{
    createControls();
    centreOnScreen(this);
}

void TAboutBox::createControls()
{
    // The resources must be registered before ":/app/about.png" and the icons can be loaded.
    initAppResources();
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(programIcon());

    // The photograph is drawn at its own size: 204 × 305 pixels.
    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setPixmap(QPixmap(QStringLiteral(":/app/about.png")));
    imgPhoto->setFixedSize(204, 305);
    imgPhoto->setFrameShape(QFrame::Box);
    imgPhoto->setLineWidth(0);

    imgIcon = new QLabel(this);
    imgIcon->setPixmap(programIcon().pixmap(48, 48));

    lblProduct = new QLabel(QStringLiteral("Stampelier Pro"), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont productFont = lblProduct->font();
    productFont.setBold(true);
    // The product name is 2.2 times the default size, so 9 pt becomes 19.8 pt.
    productFont.setPointSizeF(productFont.pointSizeF() * 2.2);
    lblProduct->setFont(productFont);

    lblVersion = new QLabel(QStringLiteral("Version 1.5"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont versionFont = lblVersion->font();
    versionFont.setPointSizeF(versionFont.pointSizeF() * 1.2);
    lblVersion->setFont(versionFont);

    // The multi-argument arg fills %1 and %2 in one pass, so a name that itself contains "%1" is
    // not substituted again.
    lblCopyright = new QLabel(QStringLiteral("Copyright \u00A9 %1 %2").arg(m_maker.years, m_maker.name), this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblRights = new QLabel(QStringLiteral("All rights reserved."), this);
    lblRights->setObjectName(QStringLiteral("lblRights"));

    // Blue and underlined, with a hand cursor, as links look on the web.
    lblWebAddress = new QLabel(this);
    lblWebAddress->setObjectName(QStringLiteral("lblWebAddress"));
    lblWebAddress->setTextFormat(Qt::RichText);
    // The address is fully encoded and both strings are HTML-escaped, so quotes or "<" in the
    // maker data cannot break the markup.
    lblWebAddress->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000ee; text-decoration:underline\">%2</a>")
                               .arg(m_maker.webAddress.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                    m_maker.webAddressText().toHtmlEscaped()));
    // A rich-text QLabel emits linkActivated only when links are made accessible. These flags
    // allow that by both mouse and keyboard.
    lblWebAddress->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblWebAddress->setCursor(Qt::PointingHandCursor);
    lblWebAddress->setToolTip(m_maker.webAddress.toString());
    connect(lblWebAddress, &QLabel::linkActivated, this, [this] { openWebSite(); });

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(imgIcon);
    right->addSpacing(6);
    right->addWidget(lblProduct);
    right->addWidget(lblVersion);
    right->addSpacing(18);
    right->addWidget(lblCopyright);
    right->addWidget(lblRights);
    right->addSpacing(10);
    right->addWidget(lblWebAddress);
    right->addStretch();
    right->addWidget(rule);
    right->addSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(18);
    layout->addWidget(imgPhoto, 0, Qt::AlignTop);
    layout->addLayout(right, 1);

    // The dialog keeps its natural size but is never narrower than 520 pixels: a hint of 480 × 360
    // gives 520 × 360.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
}

void TAboutBox::openWebSite()
{
    QDesktopServices::openUrl(m_maker.webAddress);
}


void TAboutBox::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    // Focus goes to OK on every showing, so Enter closes the dialog.
    btnOK->setFocus();
    QDialog::showEvent(event);
}
