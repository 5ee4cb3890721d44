/*
 * A modal font dialog for a stampel's letters: a face list, a letter colour, four style boxes, an
 * outline with an optional fill colour, and a shadow with colour, side and depth, above a sample
 * that is redrawn after each change. The caller hands a font in with SetDialogFont and the effect
 * settings through their setters, then calls Execute, which loads the font into the controls, runs
 * the dialog and reports whether OK ended it. The getters read the controls afterwards. Letter and
 * fill colours come back with pure white turned into the near-white, and the font always comes
 * back at the sample's point size.
 */
#include "editor/frmfontdialog.h"

#include "desktop/helpfile.h"
#include "editor/colorcombobox.h"
#include "model/brandmerk.h"
#include "model/tsbitmap.h"
#include "model/tscanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The word drawn in the sample; it is also the sample label's accessible description.
const QString kSampleText = QStringLiteral("aAbByYzZ");
// DialogFont returns every font at this size, whatever size SetDialogFont was given.
constexpr int kSamplePoints = 16;
// The shadow colour the dialog starts with.
constexpr TColor kSilver = 0x00C0C0C0;
// Fixed size of the sample bitmap and of the label that shows it; the fixed-size layout grows the
// window around it.
const QSize kSampleSize(320, 38);

// White as the dialog hands it on: pure white is the stampel's keyed-out
// background, so letters and fills take the near-white instead.
TColor handedOn(TColor color)
{
    return color == clWhite ? TfrmFontDialog::kNearWhite : color;
}

// The label's mnemonic (the letter after &) moves the focus to buddy.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfrmFontDialog::TfrmFontDialog(QWidget *parent)
    : QDialog(parent)
{
    // The controls come first, because the setters below read them and enable them.
    createControls();
    // What the dialog holds before the caller hands anything in.
    SetOutline(false);
    SetShadow(false);
    ccbShadow->setColor(kSilver);
    ccbOutline->setColor(clWhite);
    // The face the list starts on; Execute replaces it with the face given to SetDialogFont.
    m_font.name = QStringLiteral("Arial");
    selectFace(m_font.name);
    repaintSample();
}

void TfrmFontDialog::createControls()
{
    setWindowTitle(QStringLiteral("Font"));

    JvFontComboBox1 = new QFontComboBox(this);
    JvFontComboBox1->setObjectName(QStringLiteral("JvFontComboBox1"));
    // A list to choose from: a typed name that is no face would only end up
    // drawn in some other face.
    JvFontComboBox1->setEditable(false);
    Label1 = buddyLabel(QStringLiteral("&Type"), JvFontComboBox1, this);
    JvColorComboBox1 = new TColorComboBox(this);
    JvColorComboBox1->setObjectName(QStringLiteral("JvColorComboBox1"));
    Label3 = buddyLabel(QStringLiteral("&Color"), JvColorComboBox1, this);

    GroupBox1 = new QGroupBox(QStringLiteral("Fontstyle"), this);
    cbBold = new QCheckBox(QStringLiteral("&Bold"), GroupBox1);
    cbBold->setObjectName(QStringLiteral("cbBold"));
    cbItalic = new QCheckBox(QStringLiteral("&Italic"), GroupBox1);
    cbItalic->setObjectName(QStringLiteral("cbItalic"));
    cbUnderLined = new QCheckBox(QStringLiteral("&Underlined"), GroupBox1);
    cbUnderLined->setObjectName(QStringLiteral("cbUnderLined"));
    cbStrikeOut = new QCheckBox(QStringLiteral("Stri&kethrough"), GroupBox1);
    cbStrikeOut->setObjectName(QStringLiteral("cbStrikeOut"));
    auto *styles = new QVBoxLayout(GroupBox1);
    for (QCheckBox *box : {cbBold, cbItalic, cbUnderLined, cbStrikeOut})
        styles->addWidget(box);
    styles->addStretch();

    GroupBox2 = new QGroupBox(QStringLiteral("Outline"), this);
    cbOutline = new QCheckBox(QStringLiteral("&Outline"), GroupBox2);
    cbOutline->setObjectName(QStringLiteral("cbOutline"));
    cbFillColor = new QCheckBox(QStringLiteral("&Fill color"), GroupBox2);
    cbFillColor->setObjectName(QStringLiteral("cbFillColor"));
    ccbOutline = new TColorComboBox(GroupBox2);
    ccbOutline->setObjectName(QStringLiteral("ccbOutline"));
    ccbOutline->setAccessibleName(QStringLiteral("Fill color"));
    auto *outline = new QGridLayout(GroupBox2);
    outline->addWidget(cbOutline, 0, 0, 1, 2);
    outline->addWidget(cbFillColor, 1, 0);
    outline->addWidget(ccbOutline, 1, 1);

    GroupBox4 = new QGroupBox(QStringLiteral("Shadow"), this);
    cbShadow = new QCheckBox(QStringLiteral("&Shadow"), GroupBox4);
    cbShadow->setObjectName(QStringLiteral("cbShadow"));
    ccbShadow = new TColorComboBox(GroupBox4);
    ccbShadow->setObjectName(QStringLiteral("ccbShadow"));
    ccbShadow->setAccessibleName(QStringLiteral("Shadow color"));
    Label2 = buddyLabel(QStringLiteral("Co&lor"), ccbShadow, GroupBox4);
    cbHorzShadow = new QComboBox(GroupBox4);
    cbHorzShadow->setObjectName(QStringLiteral("cbHorzShadow"));
    cbHorzShadow->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    Label4 = buddyLabel(QStringLiteral("&Horizontal"), cbHorzShadow, GroupBox4);
    cbVertSahdow = new QComboBox(GroupBox4);
    cbVertSahdow->setObjectName(QStringLiteral("cbVertSahdow"));
    cbVertSahdow->addItems({QStringLiteral("Above"), QStringLiteral("Below")});
    Label5 = buddyLabel(QStringLiteral("&Vertical"), cbVertSahdow, GroupBox4);
    seShadowDepth = new QSpinBox(GroupBox4);
    seShadowDepth->setObjectName(QStringLiteral("seShadowDepth"));
    // Depth runs from 1 to 15 pixels and starts at 2; SetShadowDepth passes values outside that
    // range to the spin box, which clamps them.
    seShadowDepth->setRange(1, 15);
    seShadowDepth->setValue(2);
    Label6 = buddyLabel(QStringLiteral("&Depth"), seShadowDepth, GroupBox4);
    auto *shadow = new QGridLayout(GroupBox4);
    shadow->addWidget(cbShadow, 0, 0);
    shadow->addWidget(Label2, 0, 1);
    shadow->addWidget(ccbShadow, 0, 2);
    shadow->addWidget(Label4, 1, 0);
    shadow->addWidget(cbHorzShadow, 1, 1, 1, 2);
    shadow->addWidget(Label5, 2, 0);
    shadow->addWidget(cbVertSahdow, 2, 1, 1, 2);
    shadow->addWidget(Label6, 3, 0);
    shadow->addWidget(seShadowDepth, 3, 1, 1, 2);

    GroupBox3 = new QGroupBox(QStringLiteral("Example"), this);
    Panel1 = new QFrame(GroupBox3);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    PaintBox1 = new QLabel(Panel1);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    // The label has a fixed size, so the bitmap from sampleImage fills it exactly.
    PaintBox1->setFixedSize(kSampleSize);
    PaintBox1->setAccessibleName(QStringLiteral("Example"));
    PaintBox1->setAccessibleDescription(kSampleText);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->addWidget(PaintBox1);
    auto *example = new QVBoxLayout(GroupBox3);
    example->addWidget(Panel1);

    Button1 = new QPushButton(QStringLiteral("Help"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK is the default button, so Enter presses it; Help and Cancel are not auto-default, so
    // giving them the focus does not take Enter over.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(JvFontComboBox1, 0, 1);
    top->addWidget(Label3, 1, 0);
    top->addWidget(JvColorComboBox1, 1, 1);
    top->setColumnStretch(1, 1);
    auto *groups = new QGridLayout;
    groups->addWidget(GroupBox1, 0, 0, 2, 1);
    groups->addWidget(GroupBox2, 0, 1);
    groups->addWidget(GroupBox4, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addWidget(GroupBox3);
    layout->addLayout(buttons);
    // A fixed dialog border: the window is as large as its controls need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The face list goes through faceChanged, so the outline box follows whether the new face can
    // be outlined.
    connect(JvFontComboBox1, &QComboBox::currentIndexChanged, this, &TfrmFontDialog::faceChanged);
    connect(JvColorComboBox1, &QComboBox::currentIndexChanged, this, &TfrmFontDialog::repaintSample);
    for (QCheckBox *box : {cbBold, cbItalic, cbUnderLined, cbStrikeOut})
        connect(box, &QCheckBox::toggled, this, &TfrmFontDialog::repaintSample);
    // The outline and fill boxes react to clicked, not toggled, so only the user's clicks run
    // these slots; SetOutline and SetOutlineTransparent call the slots themselves after
    // setChecked.
    connect(cbOutline, &QCheckBox::clicked, this, &TfrmFontDialog::outlineClicked);
    connect(cbFillColor, &QCheckBox::clicked, this, &TfrmFontDialog::fillColorClicked);
    connect(ccbOutline, &QComboBox::currentIndexChanged, this, &TfrmFontDialog::repaintSample);
    connect(cbShadow, &QCheckBox::toggled, this, &TfrmFontDialog::updateShadowControls);
    connect(ccbShadow, &QComboBox::currentIndexChanged, this, &TfrmFontDialog::repaintSample);
    connect(cbHorzShadow, &QComboBox::currentIndexChanged, this, &TfrmFontDialog::repaintSample);
    connect(cbVertSahdow, &QComboBox::currentIndexChanged, this, &TfrmFontDialog::repaintSample);
    connect(seShadowDepth, &QSpinBox::valueChanged, this, &TfrmFontDialog::repaintSample);
    // Help does nothing while no help file is loaded.
    connect(Button1, &QPushButton::clicked, this, [] {
        if (HelpFile)
            HelpFile->ShowTopic(QStringLiteral("07"));
    });
    // m_result is set before accept, so Execute returns true only when OK closed the dialog.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        m_result = true;
        accept();
    });
    // Cancel, Escape and the close box all end here with the result false.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// --- faces ------------------------------------------------------------------

bool TfrmFontDialog::hasOutlines(const QString &face)
{
    // A face counts as outlinable when the family it actually resolves to on this desktop is
    // smoothly scalable; any other face leaves the outline box disabled.
    TSFont font;
    font.name = face;
    const QString used = QFontInfo(font.toQFont()).family();
    return QFontDatabase::isSmoothlyScalable(used);
}

void TfrmFontDialog::selectFace(const QString &face)
{
    m_standInFace.clear();
    int index = JvFontComboBox1->findText(face, Qt::MatchFixedString);
    if (index < 0) {
        // A face a mark file names but this desktop lacks ("Times New
        // Roman", "MS Sans Serif") is drawn in the face that stands in for
        // it; the list shows that one, so what it shows is what is drawn.
        TSFont font;
        font.name = face;
        const QString used = QFontInfo(font.toQFont()).family();
        index = JvFontComboBox1->findText(used, Qt::MatchFixedString);
        if (index >= 0)
            m_standInFace = JvFontComboBox1->itemText(index);
    }
    JvFontComboBox1->setCurrentIndex(index);
    // Called directly because setCurrentIndex emits nothing when the index does not change, and
    // the outline box and sample must still be updated.
    faceChanged();
}

void TfrmFontDialog::faceChanged()
{
    cbOutline->setEnabled(hasOutlines(JvFontComboBox1->currentText()));
    repaintSample();
}

// --- enabling ---------------------------------------------------------------

void TfrmFontDialog::outlineClicked()
{
    // The fill box is usable only while the outline box is ticked; fillColorClicked then sets the
    // fill colour combo from the new state.
    cbFillColor->setEnabled(cbOutline->isChecked());
    fillColorClicked();
}

void TfrmFontDialog::fillColorClicked()
{
    // The fill colour only means something for filled outlines.
    ccbOutline->setEnabled(cbOutline->isChecked() && cbFillColor->isChecked());
    repaintSample();
}

void TfrmFontDialog::updateShadowControls()
{
    // All eight shadow controls follow the shadow box; the box itself stays usable.
    const bool on = cbShadow->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{ccbShadow, Label2, cbHorzShadow, Label4, cbVertSahdow,
                                                             Label5, seShadowDepth, Label6})
        control->setEnabled(on);
    repaintSample();
}

// --- values -----------------------------------------------------------------

bool TfrmFontDialog::Outline() const
{
    // A ticked outline box that is disabled, because the face has no outlines, counts as no
    // outline.
    return cbOutline->isChecked() && cbOutline->isEnabled();
}

void TfrmFontDialog::SetOutline(bool value)
{
    cbOutline->setChecked(value);
    outlineClicked();
}

TColor TfrmFontDialog::OutlineColor() const
{
    // For example, white chosen for the fill comes back as kNearWhite.
    return handedOn(ccbOutline->color());
}

void TfrmFontDialog::SetOutlineColor(TColor value)
{
    ccbOutline->setColor(value);
    repaintSample();
}

bool TfrmFontDialog::OutlineTransparent() const
{
    // True only when the fill box is usable, meaning the outline is ticked, and the fill box is
    // unticked: outlined letters with no fill.
    return !cbFillColor->isChecked() && cbFillColor->isEnabled();
}

void TfrmFontDialog::SetOutlineTransparent(bool value)
{
    cbFillColor->setChecked(!value);
    fillColorClicked();
}

bool TfrmFontDialog::Shadow() const
{
    return cbShadow->isChecked();
}

void TfrmFontDialog::SetShadow(bool value)
{
    cbShadow->setChecked(value);
    updateShadowControls();
}

TColor TfrmFontDialog::ShadowColor() const
{
    return ccbShadow->color();
}

void TfrmFontDialog::SetShadowColor(TColor value)
{
    ccbShadow->setColor(value);
    repaintSample();
}

int TfrmFontDialog::HorzShadow() const
{
    return cbHorzShadow->currentIndex();
}

void TfrmFontDialog::SetHorzShadow(int value)
{
    // Any non-zero value picks the second entry: 0 gives Left, while 1 or 5 both give Right.
    // SetVertShadow maps values the same way.
    cbHorzShadow->setCurrentIndex(value == 0 ? 0 : 1);
    repaintSample();
}

int TfrmFontDialog::VertShadow() const
{
    return cbVertSahdow->currentIndex();
}

void TfrmFontDialog::SetVertShadow(int value)
{
    cbVertSahdow->setCurrentIndex(value == 0 ? 0 : 1);
    repaintSample();
}

int TfrmFontDialog::ShadowDepth() const
{
    return seShadowDepth->value();
}

void TfrmFontDialog::SetShadowDepth(int value)
{
    seShadowDepth->setValue(value);
    repaintSample();
}

TSFont TfrmFontDialog::DialogFont() const
{
    TSFont font;
    font.size = kSamplePoints;
    const QString listed = JvFontComboBox1->currentText();
    // While the list shows the stand-in of the face handed in, the face
    // keeps its own name, so a mark file keeps naming the face it was
    // designed with.
    font.name = !m_standInFace.isEmpty() && listed == m_standInFace ? m_font.name : listed;
    // Pure white letters come back as the near-white.
    font.color = handedOn(JvColorComboBox1->color());
    // Each ticked box adds its bit; for example, Bold and Underlined give fsBold | fsUnderline.
    font.style = (cbBold->isChecked() ? fsBold : 0) | (cbItalic->isChecked() ? fsItalic : 0)
               | (cbUnderLined->isChecked() ? fsUnderline : 0) | (cbStrikeOut->isChecked() ? fsStrikeOut : 0);
    return font;
}

void TfrmFontDialog::SetDialogFont(const TSFont &font)
{
    m_font = font;
}

bool TfrmFontDialog::Execute()
{
    // Reset here so that a reused dialog closed by Cancel, Escape or the close box does not return
    // an earlier OK.
    m_result = false;
    // The face goes first, because it decides whether the outline box is enabled, and the next
    // steps read that.
    selectFace(m_font.name);
    cbBold->setChecked(m_font.style & fsBold);
    cbItalic->setChecked(m_font.style & fsItalic);
    cbUnderLined->setChecked(m_font.style & fsUnderline);
    cbStrikeOut->setChecked(m_font.style & fsStrikeOut);
    // Applies the outline state again through the setter. If a ticked outline meets a face that
    // disabled the box, Outline() is false, so SetOutline(false) unticks the box and disables the
    // fill controls.
    SetOutline(Outline());
    // Runs the shadow enabling again, so the shadow controls match the shadow box.
    SetShadow(Shadow());
    JvColorComboBox1->setColor(m_font.color);
    repaintSample();
    // Blocks until OK, Cancel, Escape or the close box ends the dialog.
    exec();
    return m_result;
}

// --- the sample -------------------------------------------------------------

QImage TfrmFontDialog::sampleImage() const
{
    // With near-white letters the background becomes nearWhiteBackground(), so the letters stay
    // visible; otherwise the background is white.
    const bool nearWhite = JvColorComboBox1->color() == kNearWhite;
    TSBitmap sample;
    sample.setBrushColor(nearWhite ? fromQColor(nearWhiteBackground()) : clWhite);
    sample.reset(kSampleSize.width(), kSampleSize.height(), TSBitmap::pf24bit);

    const TSFont font = DialogFont();
    const bool outline = Outline();
    TSCanvas &canvas = sample.canvas();
    canvas.setFont(font);
    // The clear brush draws the text with no box behind it, so an earlier shadow pass stays
    // visible.
    canvas.setBrushStyle(bsClear);
    canvas.setPenStyle(psSolid);
    // One pass as the stampel draws its letters: plain, or filled (when
    // "Fill color" is ticked) and then outlined.
    const auto pass = [&](int x, int y, TColor textColor, TColor lineColor) {
        // The letter colour and the pen colour both go through TBrandmerk::drawnColor, so the
        // sample uses the stampel's drawn colours and not the raw choices.
        canvas.font().color = TBrandmerk::drawnColor(textColor);
        canvas.setPenColor(TBrandmerk::drawnColor(lineColor));
        if (!outline) {
            canvas.TextOut(x, y, kSampleText);
            return;
        }
        // Fills only when Fill colour is ticked; otherwise only the outline is drawn, with the pen
        // in the letter colour.
        if (cbFillColor->isChecked())
            canvas.TextOut(x, y, kSampleText);
        canvas.TextOutline(x, y, kSampleText);
    };
    // The sample shows the shadow two pixels off whatever the depth: it
    // shows the side, the stampel shows the depth.
    if (cbShadow->isChecked())
        pass(cbHorzShadow->currentIndex() == 0 ? 1 : 5, cbVertSahdow->currentIndex() == 0 ? 2 : 6,
             ShadowColor(), ShadowColor());
    // The letters sit at (3, 4), so the shadow pass at x 1 or 5 and y 2 or 6 lies two pixels left
    // or right and above or below. When outlined, the fill takes OutlineColor and the line takes
    // the letter colour; when plain, both use the letter colour.
    if (outline)
        pass(3, 4, OutlineColor(), font.color);
    else
        pass(3, 4, font.color, font.color);
    return sample.toImage();
}

void TfrmFontDialog::repaintSample()
{
    // Does nothing until the sample label exists.
    if (!PaintBox1)
        return;
    // The panel around the label gets the same background as the bitmap, so its 2-pixel margin
    // matches the bitmap.
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window,
                     JvColorComboBox1->color() == kNearWhite ? nearWhiteBackground() : QColor(Qt::white));
    Panel1->setPalette(palette);
    PaintBox1->setPixmap(QPixmap::fromImage(sampleImage()));
}
