/*
 * Builds the format dialog shown before a burn and turns its controls into the values the burn
 * reads. The constructor creates every control and puts them into two exclusive button groups. It
 * wires their clicks and toggles, and the resize spin box, to UpdateChoices, which greys out
 * whatever the current choice makes meaningless. Execute runs the dialog modally. Afterwards
 * FileFormat, metadataPolicy, keepJpegQuality, quality and resizeLongerSide read the child widgets
 * directly, so they must be called while the dialog still exists. UpdateChoices also runs at the
 * end of construction and after each mouse press, so the enabled states start out matching the
 * checked buttons.
 */
#include "burnwindows/frmformaatdialog.h"

#include "burnwindows/burnwindows.h"
#include "desktop/screenplacement.h"
#include "model/codecs/heifcodec.h"
#include "model/tsbitmap.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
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
    rbTIFF = new QRadioButton(QStringLiteral("TIFF"));
    rbWEBP = new QRadioButton(QStringLiteral("WEBP"));
    // The button is relabelled "WebP" before the naming loop below runs, and that loop uppercases
    // the label, so its object name still comes out as "rbWEBP".
    rbWEBP->setText(QStringLiteral("WebP"));
    rbAVIF = new QRadioButton(QStringLiteral("AVIF"));
    rbHEIC = new QRadioButton(QStringLiteral("HEIC"));
    // Two choices in one box: each set of buttons excludes only its own.
    m_mainChoice = new QButtonGroup(this);
    m_mainChoice->addButton(rbKeep);
    m_mainChoice->addButton(rbSaveAs);
    m_types = new QButtonGroup(this);
    for (QRadioButton *type : {rbBMP, rbJPG, rbPNG, rbGIF, rbTIFF, rbWEBP, rbAVIF, rbHEIC}) {
        // Object names are "rb" plus the label in capitals: "JPG" gives "rbJPG" and "WebP" gives
        // "rbWEBP".
        type->setObjectName(QStringLiteral("rb") + type->text().toUpper());
        m_types->addButton(type);
    }
    // A libheif without an encoder cannot write the type: not offered.
    rbAVIF->setVisible(Heif::canWrite(true));
    rbHEIC->setVisible(Heif::canWrite(false));
    // Both groups start with a checked button, so a type is already chosen when the user switches
    // from Keep to Save files as.
    rbKeep->setChecked(true);
    rbJPG->setChecked(true);
    // clicked fires on mouse or keyboard activation by the user, not when a button is checked from
    // code.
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
                                       "JPG, PNG, WebP, AVIF, HEIC and TIFF files carry them; BMP and GIF files carry none."));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    auto *types = new QGridLayout;
    // The 24-pixel left margin indents the type grid under "Save files as: ".
    types->setContentsMargins(24, 0, 0, 0);
    int column = 0;
    for (QRadioButton *type : {rbBMP, rbJPG, rbPNG, rbGIF})
        types->addWidget(type, 0, column++);
    column = 0;
    for (QRadioButton *type : {rbTIFF, rbWEBP, rbAVIF, rbHEIC})
        types->addWidget(type, 1, column++);
    // The empty fifth column takes all spare width, so the four button columns stay packed at the
    // left.
    types->setColumnStretch(4, 1);

    seQuality = new QSpinBox;
    seQuality->setObjectName(QStringLiteral("seQuality"));
    // At 0 the box shows "Default", and quality() then returns 0, which stands for each type's own
    // default.
    seQuality->setRange(0, 100);
    seQuality->setSpecialValueText(QStringLiteral("Default"));
    seQuality->setAccessibleName(QStringLiteral("Quality"));
    seQuality->setToolTip(QStringLiteral("JPG, WebP, AVIF and HEIC, 1 to 100; Default: JPG 90, WebP 85, AVIF 70, HEIC 80"));
    auto *qualityLabel = new QLabel(QStringLiteral("Qualit&y:"));
    qualityLabel->setBuddy(seQuality);
    seResize = new QSpinBox;
    seResize->setObjectName(QStringLiteral("seResize"));
    // 0 shows "Off". The arrows move in steps of 256, for example 0, 256, 512, up to
    // TSBitmap::kMaxSide.
    seResize->setRange(0, TSBitmap::kMaxSide);
    seResize->setSingleStep(256);
    seResize->setSpecialValueText(QStringLiteral("Off"));
    seResize->setSuffix(QStringLiteral(" pixels"));
    seResize->setAccessibleName(QStringLiteral("Resize the longer side to"));
    seResize->setToolTip(QStringLiteral("Larger photos are made this size on their longer side; smaller ones stay"));
    auto *resizeLabel = new QLabel(QStringLiteral("Resize longer side &to:"));
    resizeLabel->setBuddy(seResize);
    // Whether "Keep JPEG quality" can be used depends on this value being 0, so every change
    // re-runs UpdateChoices.
    connect(seResize, &QSpinBox::valueChanged, this, &TfrmFormaatDialog::UpdateChoices);
    auto *sizes = new QGridLayout;
    sizes->addWidget(qualityLabel, 0, 0);
    sizes->addWidget(seQuality, 0, 1);
    sizes->addWidget(resizeLabel, 1, 0);
    sizes->addWidget(seResize, 1, 1);
    sizes->setColumnStretch(2, 1);
    GroupBox1 = new QGroupBox;
    auto *group = new QVBoxLayout(GroupBox1);
    group->addWidget(rbKeep);
    group->addWidget(rbSaveAs);
    group->addLayout(types);
    group->addLayout(sizes);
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
    // As the default button, Burn is pressed by Enter.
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
    // The window takes the layout's own size and cannot be resized. Hiding the AVIF or HEIC
    // buttons therefore shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // First pass with Keep checked: the type buttons are disabled, while the JPEG box, the quality
    // box and the information choices are enabled.
    UpdateChoices();
}

bool TfrmFormaatDialog::Execute()
{
    // Cancel, Escape and the close box all end exec with Rejected, which gives false.
    return exec() == QDialog::Accepted;
}

OutputFormat TfrmFormaatDialog::FileFormat() const
{
    // Keep wins over any type still checked underneath. For example, Keep with PNG checked gives
    // KeepFileType.
    if (rbKeep->isChecked())
        return OutputFormat::KeepFileType;
    if (rbGIF->isChecked())
        return OutputFormat::Gif;
    if (rbTIFF->isChecked())
        return OutputFormat::Tiff;
    if (rbWEBP->isChecked())
        return OutputFormat::Webp;
    if (rbAVIF->isChecked())
        return OutputFormat::Avif;
    if (rbHEIC->isChecked())
        return OutputFormat::Heic;
    if (rbPNG->isChecked())
        return OutputFormat::Png;
    if (rbJPG->isChecked())
        return OutputFormat::Jpg;
    // Reached when BMP is the checked type, or when none of the types tested above is checked.
    return OutputFormat::Bmp;
}

MetadataPolicy TfrmFormaatDialog::metadataPolicy() const
{
    // Strip is tested first, then no-location; with neither checked the answer is Keep.
    if (rbInfoStrip->isChecked())
        return MetadataPolicy::Strip;
    if (rbInfoNoLocation->isChecked())
        return MetadataPolicy::NoLocation;
    return MetadataPolicy::Keep;
}

bool TfrmFormaatDialog::keepJpegQuality() const
{
    const OutputFormat format = FileFormat();
    // Example: box ticked, Save as JPG and resize 0 gives true. Setting resize to 1024, or picking
    // PNG, gives false even though the tick stays.
    return cbKeepJpegQuality->isChecked() && seResize->value() == 0
        && (format == OutputFormat::KeepFileType || format == OutputFormat::Jpg);
}

int TfrmFormaatDialog::quality() const
{
    return seQuality->value();
}

int TfrmFormaatDialog::resizeLongerSide() const
{
    return seResize->value();
}

void TfrmFormaatDialog::UpdateChoices()
{
    // Each enabled state below follows from the main choice plus the checked type, so the method
    // can run any number of times in any order.
    const bool saveAs = rbSaveAs->isChecked();
    for (QRadioButton *type : {rbBMP, rbJPG, rbPNG, rbGIF, rbTIFF, rbWEBP, rbAVIF, rbHEIC})
        type->setEnabled(saveAs);
    // Under Keep, sources may be JPEG files, so the JPEG option applies just as it does for JPG.
    const bool jpeg = !saveAs || rbJPG->isChecked();
    // A resized JPEG is encoded again: its blocks cannot be kept.
    cbKeepJpegQuality->setEnabled(jpeg && seResize->value() == 0);
    // Quality is enabled under Keep and for JPG, WebP, AVIF and HEIC. BMP, PNG, GIF and TIFF grey
    // it out.
    seQuality->setEnabled(!saveAs || rbJPG->isChecked() || rbWEBP->isChecked() || rbAVIF->isChecked()
                          || rbHEIC->isChecked());
    // The group box itself stays as it is: its note says why the choice is
    // greyed out.
    for (QRadioButton *choice : {rbInfoKeep, rbInfoNoLocation, rbInfoStrip})
        choice->setEnabled(saveAs ? !(rbBMP->isChecked() || rbGIF->isChecked()) : true);
}

void TfrmFormaatDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Positioning is done after the base class has handled the show.
    centreOnScreen(this);
}

void TfrmFormaatDialog::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    // After the base class has handled the press, the enabled states are recomputed from the
    // current checks.
    UpdateChoices();
}
