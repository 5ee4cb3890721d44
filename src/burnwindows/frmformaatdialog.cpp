#include "burnwindows/frmformaatdialog.h"

#include "burnwindows/burnwindows.h"
#include "desktop/screenplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmFormaatDialog::TfrmFormaatDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fileformat"));

    Label1 = new QLabel(QStringLiteral("Select fileformat for saving your imagefiles after burning"));
    rbKeep = new QRadioButton(QStringLiteral("Keep original fileformat"));
    rbKeep->setObjectName(QStringLiteral("rbKeep"));
    rbSaveAs = new QRadioButton(QStringLiteral("Save files as: "));
    rbSaveAs->setObjectName(QStringLiteral("rbSaveAs"));
    rbBMP = new QRadioButton(QStringLiteral("BMP"));
    rbJPG = new QRadioButton(QStringLiteral("JPG"));
    rbPNG = new QRadioButton(QStringLiteral("PNG"));
    rbGIF = new QRadioButton(QStringLiteral("GIF"));
    // Two choices in one box: each set of buttons excludes only its own.
    m_mainChoice = new QButtonGroup(this);
    m_mainChoice->addButton(rbKeep);
    m_mainChoice->addButton(rbSaveAs);
    m_types = new QButtonGroup(this);
    for (QRadioButton *type : {rbBMP, rbJPG, rbPNG, rbGIF}) {
        type->setObjectName(QStringLiteral("rb") + type->text());
        m_types->addButton(type);
    }
    rbKeep->setChecked(true);
    rbJPG->setChecked(true);
    connect(rbKeep, &QRadioButton::clicked, this, &TfrmFormaatDialog::UpdateChoices);
    connect(rbSaveAs, &QRadioButton::clicked, this, &TfrmFormaatDialog::UpdateChoices);
    // Arrow keys move the choice without a click.
    connect(rbSaveAs, &QRadioButton::toggled, this, &TfrmFormaatDialog::UpdateChoices);
    // The type decides whether the JPEG and photo information choices apply.
    connect(m_types, &QButtonGroup::buttonToggled, this, &TfrmFormaatDialog::UpdateChoices);

    cbKeepJpegQuality = new QCheckBox(QStringLiteral("Keep JPEG &quality (only the stampel's area is encoded again)"));
    cbKeepJpegQuality->setObjectName(QStringLiteral("cbKeepJpegQuality"));
    cbKeepJpegQuality->setAccessibleDescription(
        QStringLiteral("JPEG photos written as JPG keep every part the stampel does not cover exactly as stored"));

    rbInfoKeep = new QRadioButton(QStringLiteral("Keep &all"));
    rbInfoKeep->setObjectName(QStringLiteral("rbInfoKeep"));
    rbInfoNoLocation = new QRadioButton(QStringLiteral("Keep all but the &location (GPS position and place names)"));
    rbInfoNoLocation->setObjectName(QStringLiteral("rbInfoNoLocation"));
    rbInfoStrip = new QRadioButton(QStringLiteral("&Remove all"));
    rbInfoStrip->setObjectName(QStringLiteral("rbInfoStrip"));
    rbInfoKeep->setChecked(true);
    Label2 = new QLabel(QStringLiteral("The camera data, copyright, captions and colour profile stored in a photo. "
                                       "Only JPG and PNG files carry them; BMP and GIF files carry none."));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    auto *types = new QHBoxLayout;
    types->setContentsMargins(24, 0, 0, 0);
    for (QRadioButton *type : {rbBMP, rbJPG, rbPNG, rbGIF})
        types->addWidget(type);
    types->addStretch();
    GroupBox1 = new QGroupBox;
    auto *group = new QVBoxLayout(GroupBox1);
    group->addWidget(rbKeep);
    group->addWidget(rbSaveAs);
    group->addLayout(types);
    group->addWidget(cbKeepJpegQuality);

    GroupBox2 = new QGroupBox(QStringLiteral("Photo &information"));
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setAccessibleDescription(Label2->text());
    auto *info = new QVBoxLayout(GroupBox2);
    info->addWidget(rbInfoKeep);
    info->addWidget(rbInfoNoLocation);
    info->addWidget(rbInfoStrip);
    info->addWidget(Label2);

    btnBurn = new QPushButton(QStringLiteral("Burn"));
    btnBurn->setObjectName(QStringLiteral("btnBurn"));
    btnBurn->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnBurn, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBurn);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UpdateChoices();
}

bool TfrmFormaatDialog::Execute()
{
    return exec() == QDialog::Accepted;
}

OutputFormat TfrmFormaatDialog::FileFormat() const
{
    if (rbKeep->isChecked())
        return OutputFormat::KeepFileType;
    if (rbGIF->isChecked())
        return OutputFormat::Gif;
    if (rbPNG->isChecked())
        return OutputFormat::Png;
    if (rbJPG->isChecked())
        return OutputFormat::Jpg;
    return OutputFormat::Bmp;
}

MetadataPolicy TfrmFormaatDialog::metadataPolicy() const
{
    if (rbInfoStrip->isChecked())
        return MetadataPolicy::Strip;
    if (rbInfoNoLocation->isChecked())
        return MetadataPolicy::NoLocation;
    return MetadataPolicy::Keep;
}

bool TfrmFormaatDialog::keepJpegQuality() const
{
    const OutputFormat format = FileFormat();
    return cbKeepJpegQuality->isChecked() && (format == OutputFormat::KeepFileType || format == OutputFormat::Jpg);
}

void TfrmFormaatDialog::UpdateChoices()
{
    const bool saveAs = rbSaveAs->isChecked();
    for (QRadioButton *type : {rbBMP, rbJPG, rbPNG, rbGIF})
        type->setEnabled(saveAs);
    const bool jpeg = !saveAs || rbJPG->isChecked();
    cbKeepJpegQuality->setEnabled(jpeg);
    // The group box itself stays as it is: its note says why the choice is
    // greyed out.
    for (QRadioButton *choice : {rbInfoKeep, rbInfoNoLocation, rbInfoStrip})
        choice->setEnabled(jpeg || rbPNG->isChecked());
}

void TfrmFormaatDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}

void TfrmFormaatDialog::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    UpdateChoices();
}
