/*
 * A modeless properties window for one stampel, with Text, Position and Color tabs, whose controls
 * are built once and then bound by Bind to a stampel and the StampelWatch of the editor window
 * that owns it. Each control change goes through write, which does nothing while fillControls is
 * copying the stampel into the controls or when nothing is bound, and which reports a failed lock
 * of the mark file once per stampel. Typed text and the see-through slider are not written at
 * every change: they set a pending flag and a single-shot frame timer, and commitPendingEdits
 * writes them when the timer fires, before any other write, and when the window is rebound,
 * deactivated, hidden or a button acts. When the watch is destroyed the binding is dropped, so
 * nothing is written into a stampel that has gone. The text panel can be lent out with
 * takeTextPanel and returned with giveBackTextPanel.
 */
#include "editor/frmeigenschappen.h"

#include "desktop/helpfile.h"
#include "desktop/screenplacement.h"
#include "desktop/stampelwatch.h"
#include "editor/anchorpanel.h"
#include "editor/anchorset.h"
#include "editor/angledlabel.h"
#include "editor/colorcombobox.h"
#include "editor/frmfontdialog.h"
#include "editor/frmtransparentcolordialog.h"
#include "model/stampelsize.h"
#include "platform/error.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// One frame at 60 frames a second: typed text and the slider reach the
// stampel no more often than the editor can show them.
constexpr int kFrameMs = 16;
// The fixed size of the framed preview on the position page; the example label of kExampleLabel
// size is a child of it and PlaceExample moves it inside it.
const QSize kExampleBox(81, 57);
const QSize kExampleLabel(36, 18);

// The stampel keeps line breaks as CR LF (as the mark files written on any
// desktop hold them); the text box works with LF alone.
QString toMemoText(const QString &tekst)
{
    QString text = tekst;
    // CR LF is replaced before lone CRs: "a\r\nb\rc" becomes "a\nb\rc" and then "a\nb\nc", where
    // replacing CR first would turn each CR LF into two line breaks and add an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString toTekst(const QString &memoText)
{
    // Every LF becomes CR LF, so a round trip through toMemoText and back turns a lone CR into CR
    // LF: "x\ry" gives "x\ny" and then "x\r\ny".
    QString text = memoText;
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QSpinBox *integerEdit(const char *name, QWidget *parent)
{
    auto *edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    // Any integer is accepted as typed; the stampel applies its own limits
    // and the edit keeps showing what was typed.
    edit->setRange(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max());
    // All edits made here share this width and the disabled colour below, whatever they hold.
    edit->setMinimumWidth(80);
    // A disabled edit is painted in the button colour, so the edges that
    // are not anchored read as unavailable at a glance.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton *plainButton(const QString &text, const char *name, QWidget *parent)
{
    // Every button of this window is made here, so none of them takes Enter as the default button.
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Enter in an edit of a modeless window must not press a button.
    button->setAutoDefault(false);
    return button;
}

// A quarter-turn arrow, clockwise, for the rotate button.
QIcon rotateIcon()
{
    QIcon icon;
    // The same drawing at 16 and at 32 pixels goes into one icon, so Qt can take the sharper
    // pixmap where the button is drawn larger.
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The coordinates below are laid out on a 16-unit grid; s scales them, 1.0 at 16 pixels
        // and 2.0 at 32, so the 32-pixel drawing is the small one doubled.
        const qreal s = size / 16.0;
        painter.setPen(QPen(QColor(40, 40, 40), 1.6 * s, Qt::SolidLine, Qt::RoundCap));
        const QRectF arc(3 * s, 3 * s, 10 * s, 10 * s);
        // Qt counts arc angles in sixteenths of a degree with positive counter-clockwise: the arc
        // starts at 150 degrees and the negative span of 240 sweeps clockwise to 270 degrees, the
        // bottom of the circle.
        painter.drawArc(arc, 150 * 16, -240 * 16);
        QPainterPath head;
        head.moveTo(1.2 * s, 9.6 * s);
        head.lineTo(3.9 * s, 6.3 * s);
        head.lineTo(6.4 * s, 9.8 * s);
        head.closeSubpath();
        // The head is filled with the arc's colour and drawn without a pen, so the round-capped
        // stroke of the arc does not widen it.
        painter.setBrush(QColor(40, 40, 40));
        painter.setPen(Qt::NoPen);
        painter.drawPath(head);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A rotation as the example shows it: the stampel draws 1 to 3 turned and
// anything else upright.
int shownTurns(int angle)
{
    // Worked values: 2 gives 2, while 0, 4 and -1 all give 0.
    return angle >= 1 && angle <= 3 ? angle : 0;
}

} // namespace

TfrmEigenschappen::TfrmEigenschappen(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Stampel properties"));
    setObjectName(QStringLiteral("frmEigenschappen"));
    // The controls exist before connectControls connects to them, so the initial values set while
    // building them reach no handler.
    createControls();
    connectControls();
    // Kept as the text box's font until a font is chosen; updateMemoColors applies it again at
    // each fill.
    m_memoFont = Memo1->font();
    // Sets the panels, edits and anchor words for the starting set; its write changes nothing as
    // long as no stampel is bound.
    showAnchors(m_anchors);
}

TfrmEigenschappen::~TfrmEigenschappen()
{
    // A text panel still lent out goes with this window: its controls act on
    // this window's binding and cannot outlive it.
    if (pnTekst && pnTekst->parentWidget() != TabSheet4)
        delete pnTekst;
}

// --- controls ---------------------------------------------------------------

void TfrmEigenschappen::createControls()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Made without a parent; addTab makes the tab widget its parent.
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto *textPage = new QVBoxLayout(TabSheet4);
    // The text panel sits alone in the text tab's layout, which takeTextPanel and
    // giveBackTextPanel remove it from and add it to.
    textPage->addWidget(createTextPanel());
    PageControl1->addTab(TabSheet4, QStringLiteral("&Text"));

    TabSheet1 = createPositionPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("&Position"));
    TabSheet2 = createColorPage();
    PageControl1->addTab(TabSheet2, QStringLiteral("&Color"));
    PageControl1->setCurrentIndex(0);

    Button1 = plainButton(QStringLiteral("Close"), "Button1", this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);
    // A fixed dialog border: the window is as large as its pages need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *TfrmEigenschappen::createTextPanel()
{
    pnTekst = new QWidget;
    pnTekst->setObjectName(QStringLiteral("pnTekst"));

    GroupBox6 = new QGroupBox(QStringLiteral("Text"), pnTekst);
    Memo1 = new QPlainTextEdit(GroupBox6);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Text"));
    // Tab moves on to the next control; Enter starts a new line.
    Memo1->setTabChangesFocus(true);
    Memo1->setMinimumSize(300, 90);
    SpeedButton2 = plainButton(QStringLiteral("&Font"), "SpeedButton2", GroupBox6);
    ComboBox1 = new QComboBox(GroupBox6);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The entry index is the alignment written by SetAlignment: 0 Left, 1 Right, 2 Center;
    // fillControls shows any stored value above 2 as no entry.
    ComboBox1->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")});
    ComboBox1->setCurrentIndex(0);
    Label9 = buddyLabel(QStringLiteral("&Alignment"), ComboBox1, GroupBox6);
    cbSmoothEdges = new QCheckBox(QStringLiteral("S&mooth edges"), GroupBox6);
    cbSmoothEdges->setObjectName(QStringLiteral("cbSmoothEdges"));
    cbSmoothEdges->setToolTip(QStringLiteral("Letters, outline and shadow with smoothed edges, without a fringe "
                                             "of the background colour"));
    // The row under the text: the font and how its letters are drawn on the
    // left, the alignment on the right.
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(SpeedButton2);
    fontRow->addWidget(cbSmoothEdges);
    fontRow->addStretch();
    fontRow->addWidget(Label9);
    fontRow->addWidget(ComboBox1);
    QWidget::setTabOrder(SpeedButton2, cbSmoothEdges);
    QWidget::setTabOrder(cbSmoothEdges, ComboBox1);
    auto *text = new QVBoxLayout(GroupBox6);
    text->addWidget(Memo1);
    text->addLayout(fontRow);

    GroupBox5 = new QGroupBox(QStringLiteral("Size"), pnTekst);
    edtWidth = integerEdit("edtWidth", GroupBox5);
    // Starting values before any stampel is bound; fillControls replaces them, and nothing is
    // connected yet to write them.
    edtWidth->setValue(200);
    Label8 = buddyLabel(QStringLiteral("&Width"), edtWidth, GroupBox5);
    edtHeight = integerEdit("edtHeight", GroupBox5);
    edtHeight->setValue(150);
    Label14 = buddyLabel(QStringLiteral("&Height"), edtHeight, GroupBox5);
    auto *size = new QGridLayout(GroupBox5);
    size->addWidget(Label8, 0, 0);
    size->addWidget(edtWidth, 0, 1);
    size->addWidget(new QLabel(QStringLiteral("pixels"), GroupBox5), 0, 2);
    size->addWidget(Label14, 1, 0);
    size->addWidget(edtHeight, 1, 1);
    size->addWidget(new QLabel(QStringLiteral("pixels"), GroupBox5), 1, 2);
    // The empty stretching column keeps the edits and the "pixels" labels at their own width.
    size->setColumnStretch(3, 1);

    auto *panel = new QVBoxLayout(pnTekst);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(GroupBox6);
    panel->addWidget(GroupBox5);
    return pnTekst;
}

QWidget *TfrmEigenschappen::createPositionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));

    GroupBox1 = new QGroupBox(QStringLiteral("Alignment"), page);
    // The anchor selector: a small frame standing for the picture, with a
    // strip along the top and the bottom, a left and a right part between
    // them and the centre filling the rest.
    auto *selector = new QWidget(GroupBox1);
    // Each panel knows its own anchor; connectControls routes its request through
    // anchorPanelClicked with that anchor.
    const auto makePanel = [selector](TAnchor anchor, const char *name, const QString &hint, const QString &spoken) {
        auto *panel = new TAnchorPanel(anchor, selector);
        panel->setObjectName(QLatin1String(name));
        panel->setToolTip(hint);
        panel->setAccessibleName(spoken);
        return panel;
    };
    pnTop = makePanel(akTop, "pnTop", QStringLiteral("Boven kant"), QStringLiteral("Top anchor"));
    pnBottom = makePanel(akBottom, "pnBottom", QStringLiteral("Onderkant"), QStringLiteral("Bottom anchor"));
    pnLeft = makePanel(akLeft, "pnLeft", QStringLiteral("Linker kant"), QStringLiteral("Left anchor"));
    pnRight = makePanel(akRight, "pnRight", QStringLiteral("Rechter kant"), QStringLiteral("Right anchor"));
    pnCenter = makePanel(akCenter, "pnCenter", QStringLiteral("Centreren"), QStringLiteral("Center anchor"));
    // The strips are 88 wide because the middle row is 14 + 60 + 14, so with no spacing top and
    // bottom line up exactly with left, centre and right.
    pnTop->setFixedSize(88, 14);
    pnBottom->setFixedSize(88, 14);
    pnLeft->setFixedSize(14, 36);
    pnRight->setFixedSize(14, 36);
    pnCenter->setFixedSize(60, 36);
    auto *frame = new QGridLayout(selector);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // The top and bottom strips span all three columns of the frame.
    frame->addWidget(pnTop, 0, 0, 1, 3);
    frame->addWidget(pnLeft, 1, 0);
    frame->addWidget(pnCenter, 1, 1);
    frame->addWidget(pnRight, 1, 2);
    frame->addWidget(pnBottom, 2, 0, 1, 3);
    // Tab goes through the selector in reading order: top, left, centre, right, bottom.
    setTabOrder(pnTop, pnLeft);
    setTabOrder(pnLeft, pnCenter);
    setTabOrder(pnCenter, pnRight);
    setTabOrder(pnRight, pnBottom);

    // Filled by showAnchors with the words for the current anchor set.
    Label6 = new QLabel(GroupBox1);
    Label6->setObjectName(QStringLiteral("Label6"));
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PaintBox1 = new QFrame(GroupBox1);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setFrameStyle(QFrame::Box | QFrame::Plain);
    PaintBox1->setLineWidth(1);
    PaintBox1->setFixedSize(kExampleBox);
    Label2 = new QLabel(QStringLiteral("Example:"), GroupBox1);
    // A child of PaintBox1, so PlaceExample moves it in the coordinates of that frame.
    lbBrandmerk = new TAngledLabel(QStringLiteral("Example"), kExampleLabel, PaintBox1);
    lbBrandmerk->setObjectName(QStringLiteral("lbBrandmerk"));
    QFont exampleFont(QStringLiteral("Times New Roman"));
    exampleFont.setPointSize(8);
    lbBrandmerk->setFont(exampleFont);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(rotateIcon());
    SpeedButton1->setToolTip(QStringLiteral("Rotate"));
    SpeedButton1->setAccessibleName(QStringLiteral("Rotate"));
    SpeedButton1->setFocusPolicy(Qt::StrongFocus);

    auto *alignment = new QGridLayout(GroupBox1);
    alignment->addWidget(selector, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    alignment->addWidget(Label6, 1, 0);
    alignment->addWidget(Label2, 0, 1, Qt::AlignRight | Qt::AlignTop);
    // The preview spans both rows, beside the selector and the anchor words.
    alignment->addWidget(PaintBox1, 0, 2, 2, 1, Qt::AlignTop);
    alignment->addWidget(SpeedButton1, 0, 3, Qt::AlignTop);
    alignment->setColumnStretch(1, 1);

    GroupBox2 = new QGroupBox(QStringLiteral("Position"), page);
    edtLeft = integerEdit("edtLeft", GroupBox2);
    edtRight = integerEdit("edtRight", GroupBox2);
    edtTop = integerEdit("edtTop", GroupBox2);
    edtBottom = integerEdit("edtBottom", GroupBox2);
    auto *position = new QGridLayout(GroupBox2);
    position->addWidget(buddyLabel(QStringLiteral("&Left"), edtLeft, GroupBox2), 0, 0);
    position->addWidget(edtLeft, 0, 1);
    position->addWidget(buddyLabel(QStringLiteral("&Right"), edtRight, GroupBox2), 0, 2);
    position->addWidget(edtRight, 0, 3);
    position->addWidget(buddyLabel(QStringLiteral("T&op"), edtTop, GroupBox2), 1, 0);
    position->addWidget(edtTop, 1, 1);
    position->addWidget(buddyLabel(QStringLiteral("&Bottom"), edtBottom, GroupBox2), 1, 2);
    position->addWidget(edtBottom, 1, 3);
    position->setColumnStretch(1, 1);
    position->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(createRelativeSizeGroup(page));
    layout->addStretch();
    return page;
}

QGroupBox *TfrmEigenschappen::createRelativeSizeGroup(QWidget *parent)
{
    gbRelativeSize = new QGroupBox(QStringLiteral("Size on each photo"), parent);
    gbRelativeSize->setObjectName(QStringLiteral("gbRelativeSize"));
    cbSizeOf = new QComboBox(gbRelativeSize);
    cbSizeOf->setObjectName(QStringLiteral("cbSizeOf"));
    // In the order of StampelSizeOf.
    cbSizeOf->addItems({QStringLiteral("Pixels, as designed"), QStringLiteral("% of the shorter side"),
                        QStringLiteral("% of the longer side"), QStringLiteral("% of the width")});
    cbSizeOf->setToolTip(QStringLiteral("As designed, the stampel has the same pixels on every photo; as a "
                                        "percentage, its width follows the photo and the rest keeps its "
                                        "proportions"));
    edtSizePercent = new QDoubleSpinBox(gbRelativeSize);
    edtSizePercent->setObjectName(QStringLiteral("edtSizePercent"));
    edtSizePercent->setDecimals(2);
    // The stampel keeps the percentage in hundredths; the box shows percent with two decimals, so
    // each hundredth of a percent can be set.
    edtSizePercent->setRange(StampelSize::kMinHundredths / 100.0, StampelSize::kMaxHundredths / 100.0);
    edtSizePercent->setSuffix(QStringLiteral(" %"));
    // Matches the first entry, as designed, before a stampel is bound: 10 % shown but disabled.
    edtSizePercent->setValue(10);
    edtSizePercent->setEnabled(false);
    auto *grid = new QGridLayout(gbRelativeSize);
    grid->addWidget(buddyLabel(QStringLiteral("Si&ze"), cbSizeOf, gbRelativeSize), 0, 0);
    grid->addWidget(cbSizeOf, 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Perce&nt"), edtSizePercent, gbRelativeSize), 1, 0);
    grid->addWidget(edtSizePercent, 1, 1);
    grid->setColumnStretch(2, 1);
    return gbRelativeSize;
}

void TfrmEigenschappen::connectRelativeSize()
{
    // Reads both controls at each change, so a change in either writes the pair together,
    // including the percentage while the size is as designed.
    const auto apply = [this] {
        const int sizeOf = cbSizeOf->currentIndex();
        edtSizePercent->setEnabled(sizeOf != SizeAsDesigned);
        // Rounded rather than cut off: 12.35 as a double times 100 is just under 1235, which
        // lround makes 1235 where a cast would give 1234.
        const int hundredths = int(std::lround(edtSizePercent->value() * 100));
        write([sizeOf, hundredths](TBrandmerk &b) { b.SetRelativeSize(sizeOf, hundredths); });
    };
    connect(cbSizeOf, &QComboBox::currentIndexChanged, this, apply);
    connect(edtSizePercent, &QDoubleSpinBox::valueChanged, this, apply);
}

void TfrmEigenschappen::fillRelativeSize()
{
    const TBrandmerk &b = *m_brandmerk;
    // Called while fillControls fills, so the signals these setters raise write nothing back.
    cbSizeOf->setCurrentIndex(b.SizeOf());
    // As designed, the box keeps the last percentage it showed instead of the stored hundredths.
    if (b.SizeOf() != SizeAsDesigned)
        edtSizePercent->setValue(b.SizeHundredths() / 100.0);
    edtSizePercent->setEnabled(b.SizeOf() != SizeAsDesigned);
}

QWidget *TfrmEigenschappen::createColorPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));

    GroupBox3 = new QGroupBox(QStringLiteral("Background"), page);
    cbTransParant = new QCheckBox(QStringLiteral("T&ransparent"), GroupBox3);
    cbTransParant->setObjectName(QStringLiteral("cbTransParant"));
    cbAchtergrondKleur = new TColorComboBox(GroupBox3);
    cbAchtergrondKleur->setObjectName(QStringLiteral("cbAchtergrondKleur"));
    cbAchtergrondKleur->setAccessibleName(QStringLiteral("Background color"));
    lbKleur = buddyLabel(QStringLiteral("C&olor"), cbAchtergrondKleur, GroupBox3);
    btnSelectTransparentColor = plainButton(QStringLiteral("&Select"), "btnSelectTransparentColor", GroupBox3);
    btnSelectTransparentColor->setToolTip(QStringLiteral("Pick the transparent colour in the logo"));
    btnSelectTransparentColor->setVisible(false);
    auto *background = new QGridLayout(GroupBox3);
    background->addWidget(cbTransParant, 0, 0, 1, 3);
    background->addWidget(lbKleur, 1, 0);
    background->addWidget(cbAchtergrondKleur, 1, 1);
    background->addWidget(btnSelectTransparentColor, 1, 2);
    background->setColumnStretch(1, 1);

    GroupBox7 = new QGroupBox(QStringLiteral("Stampel"), page);
    Label11 = new QLabel(QStringLiteral("See-through / opacity "), GroupBox7);
    Label12 = new QLabel(QStringLiteral("0%"), GroupBox7);
    Label12->setObjectName(QStringLiteral("Label12"));
    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox7);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(10);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    TrackBar1->setAccessibleName(QStringLiteral("See-through / opacity"));
    Label11->setBuddy(TrackBar1);
    auto *seeThrough = new QGridLayout(GroupBox7);
    seeThrough->addWidget(Label11, 0, 0);
    seeThrough->addWidget(Label12, 0, 1);
    seeThrough->addWidget(TrackBar1, 1, 0, 1, 3);
    seeThrough->setColumnStretch(2, 1);

    GroupBox4 = new QGroupBox(QStringLiteral("Frame"), page);
    cbKader = new QCheckBox(QStringLiteral("Show &frame"), GroupBox4);
    cbKader->setObjectName(QStringLiteral("cbKader"));
    cbKaderKleur = new TColorComboBox(GroupBox4);
    cbKaderKleur->setObjectName(QStringLiteral("cbKaderKleur"));
    cbKaderKleur->setAccessibleName(QStringLiteral("Frame color"));
    lbKaderkleur = buddyLabel(QStringLiteral("Co&lor"), cbKaderKleur, GroupBox4);
    auto *frame = new QGridLayout(GroupBox4);
    frame->addWidget(cbKader, 0, 0, 1, 2);
    frame->addWidget(lbKaderkleur, 1, 0);
    frame->addWidget(cbKaderKleur, 1, 1);
    frame->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox3);
    layout->addWidget(GroupBox7);
    layout->addWidget(GroupBox4);
    layout->addStretch();
    return page;
}

void TfrmEigenschappen::connectControls()
{
    m_frameTimer = new QTimer(this);
    // Single-shot and never restarted while running, so at most one commit of pending text and
    // see-through per frame.
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(kFrameMs);
    connect(m_frameTimer, &QTimer::timeout, this, &TfrmEigenschappen::commitPendingEdits);

    // Text tab.
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TfrmEigenschappen::memoChanged);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmEigenschappen::SpeedButton2Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 (no entry, as shown for a stored alignment above 2) is not written back.
        if (index >= 0)
            write([index](TBrandmerk &b) { b.SetAlignment(index); });
    });
    connect(edtWidth, &QSpinBox::valueChanged, this, [this](int v) { write([v](TBrandmerk &b) { b.SetWidth(v); }); });
    connect(edtHeight, &QSpinBox::valueChanged, this, [this](int v) { write([v](TBrandmerk &b) { b.SetHeight(v); }); });

    // Position tab.
    for (TAnchorPanel *panel : {pnLeft, pnRight, pnTop, pnBottom, pnCenter})
        connect(panel, &TAnchorPanel::requested, this, [this, panel] { anchorPanelClicked(panel->anchor()); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmEigenschappen::SpeedButton1Click);
    connect(edtLeft, &QSpinBox::valueChanged, this, [this](int v) { write([v](TBrandmerk &b) { b.SetLeft(v); }); });
    connect(edtRight, &QSpinBox::valueChanged, this, [this](int v) { write([v](TBrandmerk &b) { b.SetRight(v); }); });
    connect(edtTop, &QSpinBox::valueChanged, this, [this](int v) { write([v](TBrandmerk &b) { b.SetTop(v); }); });
    connect(edtBottom, &QSpinBox::valueChanged, this,
            [this](int v) { write([v](TBrandmerk &b) { b.SetBottom(v); }); });

    // Color tab.
    connect(cbTransParant, &QCheckBox::toggled, this, [this](bool on) {
        lbKleur->setEnabled(!on);
        cbAchtergrondKleur->setEnabled(!on);
        write([on](TBrandmerk &b) { b.SetTransparent(on); });
    });
    connect(cbAchtergrondKleur, &TColorComboBox::colorChosen, this,
            [this](TColor c) { write([c](TBrandmerk &b) { b.SetColor(c); }); });
    connect(btnSelectTransparentColor, &QPushButton::clicked, this,
            &TfrmEigenschappen::btnSelectTransparentColorClick);
    connect(TrackBar1, &QSlider::valueChanged, this, &TfrmEigenschappen::trackBarChanged);
    connectRelativeSize();
    connect(cbSmoothEdges, &QCheckBox::toggled, this,
            [this](bool on) { write([on](TBrandmerk &b) { b.SetSmoothEdges(on); }); });
    // The frame colour can only be chosen while the frame is shown.
    connect(cbKader, &QCheckBox::toggled, this, [this](bool on) {
        lbKaderkleur->setEnabled(on);
        cbKaderKleur->setEnabled(on);
        write([on](TBrandmerk &b) { b.SetBorder(on); });
    });
    connect(cbKaderKleur, &TColorComboBox::colorChosen, this,
            [this](TColor c) { write([c](TBrandmerk &b) { b.SetBorderColor(c); }); });
    // Both colour boxes start disabled, as the check boxes governing them
    // say before anything is bound.
    cbTransParant->setChecked(false);
    lbKaderkleur->setEnabled(false);
    cbKaderKleur->setEnabled(false);

    // On every tab change the current anchor set is shown again and the example placed again in
    // its frame.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        showAnchors(m_anchors);
        PlaceExample();
    });
    // Close only hides the window; hideEvent commits what is still pending, and the binding stays.
    connect(Button1, &QPushButton::clicked, this, &QWidget::hide);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Nothing happens on F1 when no help file is present.
    connect(help, &QShortcut::activated, this, [] {
        if (HelpFile)
            HelpFile->ShowTopic(QStringLiteral("07"));
    });
}

// --- binding ----------------------------------------------------------------

void TfrmEigenschappen::ShowFor(TBrandmerk *brandmerk, StampelWatch *watch)
{
    // Binding comes first, so the window shows the new stampel when it appears and is raised above
    // other windows.
    Bind(brandmerk, watch);
    show();
    raise();
}

void TfrmEigenschappen::Bind(TBrandmerk *brandmerk, StampelWatch *watch)
{
    // What the user typed for the stampel bound so far goes there first.
    commitPendingEdits();
    // A MarkType of 1, for which the transparent-colour picker works on its Logo, has no text tab,
    // so the current page is moved off it before it is hidden below.
    if (brandmerk && brandmerk->MarkType == 1 && PageControl1->currentWidget() == TabSheet4)
        PageControl1->setCurrentWidget(TabSheet1);
    btnSelectTransparentColor->setVisible(brandmerk && brandmerk->MarkType == 1);
    // Bound before the controls are filled, so that whatever the filling sets
    // off concerns the new stampel.
    if (brandmerk != m_brandmerk)
        m_reportedError.clear();
    m_brandmerk = brandmerk;
    // Without a stampel no watch is kept either, whatever was passed.
    watchOwner(brandmerk ? watch : nullptr);
    // A null stampel unbinds; the controls keep showing the last stampel's values.
    if (!brandmerk)
        return;
    fillControls();
    // The text tab is shown only for a MarkType of 0.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), brandmerk->MarkType == 0);
}

void TfrmEigenschappen::watchOwner(StampelWatch *watch)
{
    // The editor window owns the stampel and its watch; when they go, this
    // window must not write into the stampel any more.
    if (watch == m_watch)
        return;
    // The old watch's end must no longer unbind the stampel bound now.
    disconnect(m_ownerWatch);
    m_watch = watch;
    if (watch) {
        // Clearing the pending flags too keeps a timer already running from committing into the
        // stampel that has gone.
        m_ownerWatch = connect(watch, &QObject::destroyed, this, [this] {
            m_brandmerk = nullptr;
            m_watch = nullptr;
            m_tekstPending = m_seeThroughPending = false;
        });
    }
}

void TfrmEigenschappen::fillControls()
{
    const TBrandmerk &b = *m_brandmerk;
    // Every setter below raises its signals; with this flag set, write returns at once and nothing
    // goes back to the stampel.
    m_filling = true;
    edtLeft->setValue(b.Left());
    edtTop->setValue(b.Top());
    edtRight->setValue(b.Right());
    edtBottom->setValue(b.Bottom());
    if (pnTekst) {
        // Set only when it differs, so that a refill (after a drag in the
        // editor) leaves the cursor where the user left it.
        const QString text = toMemoText(b.Tekst());
        if (Memo1->toPlainText() != text)
            Memo1->setPlainText(text);
        edtWidth->setValue(b.Width());
        edtHeight->setValue(b.Height());
        cbSmoothEdges->setChecked(b.SmoothEdges());
    }
    cbAchtergrondKleur->setColor(b.Color());
    cbTransParant->setChecked(b.Transparent());
    lbKleur->setEnabled(!b.Transparent());
    cbAchtergrondKleur->setEnabled(!b.Transparent());
    cbKaderKleur->setColor(b.BorderColor());
    cbKader->setChecked(b.Border());
    lbKaderkleur->setEnabled(b.Border());
    cbKaderKleur->setEnabled(b.Border());
    if (pnTekst)
        ComboBox1->setCurrentIndex(b.Alignment() <= 2 ? b.Alignment() : -1);
    turnExample(b.Angle());
    showAnchors(b.Anchor());
    fillRelativeSize();
    // setValue emits nothing when the slider already holds the value, so the percentage label is
    // set here as well.
    TrackBar1->setValue(b.SeeThrough());
    Label12->setText(QString::number(b.SeeThrough()) + QLatin1Char('%'));
    updateMemoColors();
    PlaceExample();
    m_filling = false;
}

template <class Change>
void TfrmEigenschappen::write(Change change)
{
    // Nothing is written while the controls are being filled or when no stampel is bound.
    if (m_filling || !m_brandmerk)
        return;
    // Changes reach the stampel in the order the user made them.
    if (m_tekstPending || m_seeThroughPending)
        commitPendingEdits();
    // Checked again: a warning shown during the commit runs its own event loop, in which the watch
    // can be destroyed and the binding cleared.
    if (!m_brandmerk)
        return;
    change(*m_brandmerk);
    // The lock error is asked for after the change, since making a change is what marks the mark
    // file as edited.
    const QString error = m_watch ? m_watch->lockError() : QString();
    if (!error.isEmpty()) {
        // The value is held; what failed is marking the mark file as being
        // edited (a read-only file or folder), and it would fail again at
        // every key: said once for this stampel. Saving says so again.
        if (error == m_reportedError)
            return;
        m_reportedError = error;
        QMessageBox::warning(this, windowTitle(), error);
    }
}

void TfrmEigenschappen::commitPendingEdits()
{
    // Stopped so a commit made from elsewhere is not followed by the timer firing for nothing.
    m_frameTimer->stop();
    // Text is only committed while this window still has its text panel.
    const bool tekst = m_tekstPending && pnTekst;
    const bool seeThrough = m_seeThroughPending;
    // Cleared before the writes, so the writes' own pending check finds nothing and does not
    // recurse.
    m_tekstPending = m_seeThroughPending = false;
    if (!m_brandmerk || (!tekst && !seeThrough))
        return;
    // The text goes before the see-through value when both are pending.
    if (tekst) {
        const QString text = toTekst(Memo1->toPlainText());
        write([&text](TBrandmerk &b) { b.SetTekst(text); });
    }
    if (seeThrough) {
        const int percent = TrackBar1->value();
        write([percent](TBrandmerk &b) { b.SetSeeThrough(percent); });
    }
}

void TfrmEigenschappen::memoChanged()
{
    if (m_filling || !m_brandmerk)
        return;
    // For example five keys typed within one 16 ms frame give a single SetTekst with the text as
    // it is when the timer fires.
    m_tekstPending = true;
    // Not restarted by later keys: the text goes out once per frame while
    // the user types, not only when the typing stops.
    if (!m_frameTimer->isActive())
        m_frameTimer->start();
}

void TfrmEigenschappen::trackBarChanged(int value)
{
    // The label follows the slider even while filling or unbound, so it always shows the slider's
    // value.
    Label12->setText(QString::number(value) + QLatin1Char('%'));
    if (m_filling || !m_brandmerk)
        return;
    m_seeThroughPending = true;
    if (!m_frameTimer->isActive())
        m_frameTimer->start();
}

// --- anchors and the example -------------------------------------------------

void TfrmEigenschappen::anchorPanelClicked(TAnchor anchor)
{
    // anchorClicked gives the set this click would make; SetAnchors may refuse it, and then
    // m_anchors stays as it was.
    SetAnchors(anchorClicked(m_anchors, anchor));
}

bool TfrmEigenschappen::SetAnchors(TAnchors candidate)
{
    // A refused set leaves the panels, edits and stampel unchanged and returns false.
    if (!anchorsAcceptable(candidate)) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("You can select no more than 2 positions. Please deselect 1 "
                                                "position before selecting a new position."));
        return false;
    }
    showAnchors(candidate);
    return true;
}

void TfrmEigenschappen::showAnchors(TAnchors set)
{
    // A set is shown as it is, also one with more anchors than a click may
    // make (a mark file can hold any): only the user's clicks are refused.
    m_anchors = set;
    // The centre has no distance edit; the other four edges each enable their own.
    const std::pair<TAnchorPanel *, QSpinBox *> parts[] = {
        {pnLeft, edtLeft}, {pnRight, edtRight}, {pnTop, edtTop}, {pnBottom, edtBottom}, {pnCenter, nullptr}};
    for (const auto &[panel, edit] : parts) {
        // A panel shows as selected and its edit is enabled only when its anchor is in the set.
        const bool member = set & panel->anchor();
        panel->setMember(member);
        if (edit)
            edit->setEnabled(member);
    }
    Label6->setText(anchorWords(set));
    // The set is written even when it equals the stored one; while filling or unbound the write
    // does nothing.
    write([set](TBrandmerk &b) { b.SetAnchor(set); });
    PlaceExample();
    PaintBox1->update();
}

void TfrmEigenschappen::PlaceExample()
{
    lbBrandmerk->move(examplePosition(m_anchors, PaintBox1->size(), lbBrandmerk->size()));
}

void TfrmEigenschappen::turnExample(int angle)
{
    lbBrandmerk->setTurns(shownTurns(angle));
}

void TfrmEigenschappen::SpeedButton1Click()
{
    commitPendingEdits();
    if (!m_brandmerk)
        return;
    // Turns cycle 0, 1, 2, 3 and back to 0; any angle of 3 or more goes to 0, so a stored 5 also
    // becomes 0.
    const int next = m_brandmerk->Angle() >= 3 ? 0 : m_brandmerk->Angle() + 1;
    write([next](TBrandmerk &b) { b.SetAngle(next); });
    // Checked again, since the write may have shown a warning during which the binding was
    // dropped.
    if (!m_brandmerk)
        return;
    turnExample(m_brandmerk->Angle());
    // Shows the same anchors again so the turned example label is placed again in its frame.
    showAnchors(m_anchors);
}

// --- font exchange and the transparent colour ---------------------------------

void TfrmEigenschappen::SpeedButton2Click()
{
    commitPendingEdits();
    if (!m_brandmerk)
        return;
    // The stampel in hand when the dialog opens; while the modal dialog runs the window may be
    // rebound or unbound.
    TBrandmerk *b = m_brandmerk;
    TfrmFontDialog dialog(this);
    dialog.SetOutline(b->Outline);
    dialog.SetShadow(b->Shadow);
    dialog.SetOutlineColor(b->OutlineColor);
    dialog.SetShadowColor(b->ShadowColor);
    dialog.SetOutlineTransparent(b->OutlineTransparent);
    dialog.SetHorzShadow(b->HorzShadow());
    dialog.SetVertShadow(b->VertShadow());
    dialog.SetShadowDepth(b->ShadowDepth());
    dialog.SetDialogFont(b->Font);
    // A cancelled dialog, or a stampel other than the one it was opened for, leaves everything as
    // it was.
    if (!dialog.Execute() || m_brandmerk != b)
        return;

    // Copied out of the dialog before the writes, which capture it by reference.
    const TSFont font = dialog.DialogFont();
    // Each write on its own, so that a mark file that cannot be marked as
    // edited stops none of the others.
    write([&](TBrandmerk &target) {
        // These have no setters: assigned, then one change for them all.
        target.Font = font;
        target.Outline = dialog.Outline();
        target.OutlineColor = dialog.OutlineColor();
        target.OutlineTransparent = dialog.OutlineTransparent();
        target.Shadow = dialog.Shadow();
        target.ShadowColor = dialog.ShadowColor();
        // One Changed call for all the fields assigned directly above.
        target.Changed(1);
    });
    write([&](TBrandmerk &target) { target.SetHorzShadow(dialog.HorzShadow()); });
    write([&](TBrandmerk &target) { target.SetVertShadow(dialog.VertShadow()); });
    write([&](TBrandmerk &target) { target.SetShadowDepth(dialog.ShadowDepth()); });

    // The text box shows the text in the chosen face, colour and style, at a
    // size that fits the box; the stampel's own size is chosen when drawn.
    m_memoFont = font.toQFont();
    m_memoFont.setPointSize(8);
    m_memoFont.setStyleStrategy(QFont::PreferDefault);
    m_memoColor = font.color;
    // Set directly on the stampel, after the writes and without a write of its own, only while a
    // stampel is still bound.
    if (m_brandmerk)
        m_brandmerk->Font.size = 8;
    updateMemoColors();
}

void TfrmEigenschappen::updateMemoColors()
{
    if (!pnTekst)
        return;
    Memo1->setFont(m_memoFont);
    QPalette palette = Memo1->palette();
    // Text in the font dialog's near-white colour gets that dialog's near-white background instead
    // of plain white.
    palette.setColor(QPalette::Base, m_memoColor == TfrmFontDialog::kNearWhite ? nearWhiteMemoBackground()
                                                                               : QColor(Qt::white));
    // The window text colour follows the application's palette; any other colour is shown as
    // chosen.
    palette.setColor(QPalette::Text, m_memoColor == clWindowText ? QApplication::palette().color(QPalette::Text)
                                                                 : toQColor(m_memoColor));
    Memo1->setPalette(palette);
}

QColor TfrmEigenschappen::nearWhiteMemoBackground()
{
    return TfrmFontDialog::nearWhiteBackground();
}

void TfrmEigenschappen::btnSelectTransparentColorClick()
{
    commitPendingEdits();
    if (!m_brandmerk)
        return;
    TBrandmerk *b = m_brandmerk;
    TfrmTransparentColorDialog picker(this);
    // The chosen colour is written only if the picker was confirmed and the same stampel is still
    // bound.
    if (picker.Execute(b->Logo) && m_brandmerk == b)
        write([&picker](TBrandmerk &target) { target.SetColor(picker.Color()); });
    // The box shows the stampel's colour, adding it when it is none of its
    // entries yet.
    if (m_brandmerk)
        cbAchtergrondKleur->setColor(m_brandmerk->Color());
}

// --- the wizard's borrowing ----------------------------------------------------

QWidget *TfrmEigenschappen::takeTextPanel()
{
    // The caller holds the panel until giveBackTextPanel; if it is never given back, the
    // destructor deletes it.
    TabSheet4->layout()->removeWidget(pnTekst);
    pnTekst->setParent(nullptr);
    return pnTekst;
}

void TfrmEigenschappen::giveBackTextPanel()
{
    // A panel already in its tab is left alone.
    if (!pnTekst || pnTekst->parentWidget() == TabSheet4)
        return;
    pnTekst->setParent(TabSheet4);
    TabSheet4->layout()->addWidget(pnTekst);
    // Changing a widget's parent hides it, so it is shown again once back in the tab.
    pnTekst->show();
}

// --- applying to another stampel ---------------------------------------------

void TfrmEigenschappen::ApplyTo(TBrandmerk &target)
{
    // Text still pending reaches this window's stampel first, so the copy takes the text as typed.
    commitPendingEdits();
    if (!m_brandmerk)
        return;
    const TBrandmerk &b = *m_brandmerk;
    target.SetLeft(b.Left());
    target.SetTop(b.Top());
    target.SetRight(b.Right());
    target.SetBottom(b.Bottom());
    target.SetAnchor(b.Anchor());
    target.SetAngle(b.Angle());
    target.SetWidth(b.Width());
    target.SetHeight(b.Height());
    target.SetTekst(b.Tekst());
    // The font is assigned without a setter; the single Changed(0) at the end covers all of these.
    target.Font = b.Font;
    target.SetTransparent(b.Transparent());
    target.SetColor(b.Color());
    target.SetBorder(b.Border());
    target.SetBorderColor(b.BorderColor());
    target.SetAlignment(b.Alignment());
    // Only the members set above are copied; see-through, smooth edges, relative size, outline and
    // shadow are not among them.
    target.Changed(0);
}

// --- window events -------------------------------------------------------------

void TfrmEigenschappen::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Whatever the user does next in another window (Save, Burn, closing the
    // editor) sees the text as typed.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        commitPendingEdits();
}

void TfrmEigenschappen::hideEvent(QHideEvent *event)
{
    // Committed before the window hides, while the binding is still the one the text was typed
    // for.
    commitPendingEdits();
    QDialog::hideEvent(event);
}

void TfrmEigenschappen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placed only at the first showing; later showings keep wherever the user moved it.
    if (m_placed)
        return;
    m_placed = true;
    // The first time, in the bottom right corner of the screen, out of the
    // way of the picture in the editor.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame geometry includes the title bar, but before the frame is known it can be smaller
    // than the window; expandedTo takes the larger of each side, e.g. 400 x 530 and 420 x 560 give
    // 420 x 560.
    const QSize outer = frameGeometry().size().expandedTo(size());
    // Worked: an available area of 1920 x 1040 at (0, 0) and an outer size of 420 x 560 move the
    // window to (1500, 480).
    move(area.x() + area.width() - outer.width(), area.y() + area.height() - outer.height());
}

void TfrmEigenschappen::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Its size follows the tab and the stampel shown; grown at the bottom
    // right corner of the screen, it would reach past it.
    if (isVisible())
        keepOnScreen(this);
}
