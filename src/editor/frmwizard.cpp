#include "editor/frmwizard.h"

#include "desktop/frmexplorer.h"
#include "desktop/helpfile.h"
#include "editor/frmeigenschappen.h"
#include "model/brandmerk.h"
#include "model/imagefiles.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerWizardResources()
{
    Q_INIT_RESOURCE(wizard);
}

namespace {

// The picture at the left of each page, drawn for 64 pixels and twice that
// for dense screens.
QPixmap pagePicture(const QString &name, qreal devicePixelRatio)
{
    static const bool registered = (registerWizardResources(), true);
    Q_UNUSED(registered);
    const bool dense = devicePixelRatio > 1.0;
    QPixmap picture(QStringLiteral(":/wizard/%1-%2.png").arg(name).arg(dense ? 128 : 64));
    picture.setDevicePixelRatio(dense ? 2.0 : 1.0);
    return picture;
}

// How long after the window is created the name field takes the focus, in
// milliseconds: by then the window is up and has been activated.
constexpr int kFocusDelay = 200;

} // namespace

TfrmWizard::TfrmWizard(QWidget *parent)
    : QDialog(parent)
    , m_brandmerk(std::make_unique<TBrandmerk>())
    , m_properties(std::make_unique<TfrmEigenschappen>())
{
    createControls();
    borrowTextPanel();
    showPage(NamePage);

    // The buttons follow what the user typed and chose whenever the program
    // is idle.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmWizard::updateControls);
    updateControls();

    QTimer::singleShot(kFocusDelay, this, [this] {
        if (isVisible())
            edtNewPictureName->setFocus();
    });
}

TfrmWizard::~TfrmWizard()
{
    // The panel goes home before the window that lent it does.
    m_properties->giveBackTextPanel();
}

// --- controls -------------------------------------------------------------------

void TfrmWizard::createControls()
{
    setWindowTitle(QStringLiteral("New stampel"));

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsBMnaam = createNamePage();
    tsBMtype = createKindPage();
    tsBMTekst = createTextPage();
    TabSheet1 = createFinishPage();
    for (QWidget *page : {tsBMnaam, tsBMtype, tsBMTekst, TabSheet1})
        PageControl1->addWidget(page);

    const auto makeButton = [this](const char *name, const QString &text, void (TfrmWizard::*handler)()) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    btnHelp = makeButton("btnHelp", QStringLiteral("Help"), &TfrmWizard::btnHelpClick);
    btnBack = makeButton("btnBack", QStringLiteral("< Back"), &TfrmWizard::btnBackClick);
    btnBack->setAccessibleName(QStringLiteral("Back"));
    btnNext = makeButton("btnNext", QStringLiteral("Next >"), &TfrmWizard::btnNextClick);
    btnNext->setDefault(true);
    btnCancel = makeButton("btnCancel", QStringLiteral("Cancel"), &TfrmWizard::reject);

    // F1 as in every other window of the program.
    auto *help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, &TfrmWizard::btnHelpClick);
    addAction(help);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addSpacing(8);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // A fixed dialog border: the window is as large as its largest page.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *TfrmWizard::createPage(const QString &picture, const QString &text, QLayout *controls)
{
    auto *page = new QWidget;
    auto *image = new QLabel(page);
    image->setObjectName(QStringLiteral("picture"));
    image->setPixmap(pagePicture(picture, devicePixelRatioF()));
    image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    image->setFixedWidth(80);

    auto *heading = new QLabel(text, page);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto *right = new QVBoxLayout;
    right->addWidget(heading);
    right->addSpacing(12);
    right->addLayout(controls);
    right->addStretch(1);

    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image, 0, Qt::AlignTop);
    layout->addLayout(right, 1);
    return page;
}

QWidget *TfrmWizard::createNamePage()
{
    Label1 = new QLabel(QStringLiteral("Stampel name:"));
    Label1->setObjectName(QStringLiteral("Label1"));
    edtNewPictureName = new QLineEdit;
    edtNewPictureName->setObjectName(QStringLiteral("edtNewPictureName"));
    edtNewPictureName->setAccessibleName(QStringLiteral("Stampel name"));
    edtNewPictureName->setMinimumWidth(260);
    Label1->setBuddy(edtNewPictureName);
    connect(edtNewPictureName, &QLineEdit::textChanged, this, &TfrmWizard::edtNewPictureNameChange);
    lblNameProblem = new QLabel;
    lblNameProblem->setObjectName(QStringLiteral("lblNameProblem"));
    lblNameProblem->setWordWrap(true);
    QPalette warning = lblNameProblem->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    lblNameProblem->setPalette(warning);
    lblNameProblem->hide();

    auto *controls = new QVBoxLayout;
    controls->addWidget(Label1);
    controls->addWidget(edtNewPictureName);
    controls->addWidget(lblNameProblem);
    QWidget *page = createPage(QStringLiteral("name"), QStringLiteral("Enter name of new stampel"), controls);
    page->setObjectName(QStringLiteral("tsBMnaam"));
    return page;
}

QWidget *TfrmWizard::createKindPage()
{
    rgBMtype = new QGroupBox(QStringLiteral("Type of stampel"));
    rgBMtype->setObjectName(QStringLiteral("rgBMtype"));
    rbText = new QRadioButton(QStringLiteral("Text"), rgBMtype);
    rbText->setObjectName(QStringLiteral("rbText"));
    rbImage = new QRadioButton(QStringLiteral("Image(picturefile)"), rgBMtype);
    rbImage->setObjectName(QStringLiteral("rbImage"));
    m_typeButtons = new QButtonGroup(this);
    m_typeButtons->addButton(rbText, 0);
    m_typeButtons->addButton(rbImage, 1);
    rbText->setChecked(true);
    connect(m_typeButtons, &QButtonGroup::idClicked, this, &TfrmWizard::rgBMtypeClick);
    auto *choices = new QVBoxLayout(rgBMtype);
    choices->addWidget(rbText);
    choices->addWidget(rbImage);

    btnSelect = new QPushButton(QStringLiteral("Select..."));
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setAutoDefault(false);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmWizard::btnSelectClick);

    Label3 = new QLabel(QStringLiteral("Selected image"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Panel2 = new QFrame;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Panel2->setLineWidth(1);
    // The frame's inside is the 97 × 89 pixels the preview fits into.
    Panel2->setFixedSize(PreviewFrame + QSize(2, 2));
    Image7 = new QLabel(Panel2);
    Image7->setObjectName(QStringLiteral("Image7"));
    Image7->setScaledContents(true);
    Image7->setAccessibleName(QStringLiteral("Selected image"));
    Image7->hide();

    auto *image = new QVBoxLayout;
    image->addWidget(btnSelect, 0, Qt::AlignLeft);
    image->addSpacing(8);
    image->addWidget(Label3);
    image->addWidget(Panel2, 0, Qt::AlignLeft);

    auto *controls = new QHBoxLayout;
    controls->addWidget(rgBMtype, 1, Qt::AlignTop);
    controls->addSpacing(12);
    controls->addLayout(image);
    QWidget *page = createPage(QStringLiteral("kind"), QStringLiteral("What type of stampel will be created?"),
                               controls);
    page->setObjectName(QStringLiteral("tsBMtype"));
    return page;
}

QWidget *TfrmWizard::createTextPage()
{
    m_textPanelHost = new QWidget;
    m_textPanelHost->setObjectName(QStringLiteral("textPanelHost"));
    auto *host = new QVBoxLayout(m_textPanelHost);
    host->setContentsMargins(0, 0, 0, 0);
    auto *controls = new QVBoxLayout;
    controls->addWidget(m_textPanelHost);
    QWidget *page = createPage(QStringLiteral("text"),
                               QStringLiteral("Please enter text and determine size (both can be modified afterwards)"),
                               controls);
    page->setObjectName(QStringLiteral("tsBMTekst"));
    return page;
}

QWidget *TfrmWizard::createFinishPage()
{
    auto *controls = new QVBoxLayout;
    QWidget *page = createPage(QStringLiteral("finish"),
                               QStringLiteral("Click button 'Save as' to save and complete your stampel"), controls);
    page->setObjectName(QStringLiteral("TabSheet1"));
    return page;
}

void TfrmWizard::borrowTextPanel()
{
    // Bound without being shown: the controls show the new stampel's text
    // and default size, and write into it.
    m_properties->Bind(m_brandmerk.get());
    QWidget *panel = m_properties->takeTextPanel();
    m_textPanelHost->layout()->addWidget(panel);
    Memo1 = panel->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
}

void TfrmWizard::keepLenderOver()
{
    // The font dialog of the text page opens over the window that owns the
    // panel; that window is never shown, so it is kept where the wizard is.
    const QRect here = frameGeometry();
    m_properties->move(here.center() - QPoint(m_properties->width() / 2, m_properties->height() / 2));
}

void TfrmWizard::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    keepLenderOver();
}

void TfrmWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    keepLenderOver();
    // Centred on the screen, once: where the user moves it afterwards it stays.
    if (m_centred)
        return;
    m_centred = true;
    QScreen *shown = screen();
    if (parentWidget() && parentWidget()->screen())
        shown = parentWidget()->screen();
    if (shown) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
}

// --- state ----------------------------------------------------------------------

int TfrmWizard::page() const
{
    return PageControl1->currentIndex();
}

QString TfrmWizard::stampelName() const
{
    return edtNewPictureName->text();
}

bool TfrmWizard::isLogo() const
{
    return rbImage->isChecked();
}

QString TfrmWizard::nameProblem() const
{
    // The name becomes the mark file's name in the folder the browser
    // shows; a "/" would make it a path into another folder.
    if (stampelName().contains(QLatin1Char('/')))
        return QStringLiteral("A stampel name cannot contain \"/\".");
    return QString();
}

bool TfrmWizard::mayGoOn() const
{
    switch (page()) {
    case NamePage:
        return !stampelName().isEmpty() && nameProblem().isEmpty();
    case KindPage:
        return !isLogo() || !m_brandmerk->LogoFileName.isEmpty();
    case TextPage:
        return !m_brandmerk->Tekst().isEmpty();
    default:
        return true;
    }
}

void TfrmWizard::updateControls()
{
    const bool last = page() == FinishPage;
    btnBack->setEnabled(page() != NamePage);
    btnNext->setText(last ? QStringLiteral("Save as") : QStringLiteral("Next >"));
    btnNext->setAccessibleName(last ? QStringLiteral("Save as") : QStringLiteral("Next"));
    btnNext->setEnabled(mayGoOn());
    btnSelect->setEnabled(isLogo());
    Image7->setVisible(isLogo() && !Image7->pixmap().isNull());
    const QString problem = nameProblem();
    lblNameProblem->setText(problem);
    lblNameProblem->setVisible(!problem.isEmpty());
}

// --- pages ----------------------------------------------------------------------

void TfrmWizard::showPage(int index)
{
    PageControl1->setCurrentIndex(index);
    updateControls();
    // The focus goes where the page is filled in.
    switch (index) {
    case NamePage:
        edtNewPictureName->setFocus();
        break;
    case KindPage:
        (isLogo() ? rbImage : rbText)->setFocus();
        break;
    case TextPage:
        if (Memo1)
            Memo1->setFocus();
        break;
    default:
        btnNext->setFocus();
        break;
    }
}

void TfrmWizard::btnNextClick()
{
    // Text typed a moment ago counts, even before its frame is due.
    m_properties->commitPendingEdits();
    if (!mayGoOn())
        return;
    switch (page()) {
    case NamePage:
        showPage(KindPage);
        break;
    case KindPage:
        showPage(isLogo() ? FinishPage : TextPage);
        break;
    case TextPage:
        showPage(FinishPage);
        break;
    default:
        saveAs();
        break;
    }
}

void TfrmWizard::btnBackClick()
{
    m_properties->commitPendingEdits();
    switch (page()) {
    case NamePage:
        break;
    case FinishPage:
        showPage(isLogo() ? KindPage : TextPage);
        break;
    default:
        showPage(page() - 1);
        break;
    }
}

void TfrmWizard::edtNewPictureNameChange()
{
    updateControls();
}

void TfrmWizard::rgBMtypeClick()
{
    // The kind is the stampel's from the moment it is chosen, without
    // making it count as changed.
    m_brandmerk->MarkType = isLogo() ? 1 : 0;
    updateControls();
}

void TfrmWizard::btnHelpClick()
{
    if (HelpFile)
        HelpFile->ShowTopic(QStringLiteral("04"));
}

// --- the logo -------------------------------------------------------------------

QStringList TfrmWizard::pictureFilters()
{
    return {
        QStringLiteral("All (*.gif *.pcx *.ani *.png *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"),
        QStringLiteral("CompuServe GIF Image (*.gif)"),
        QStringLiteral("PCX Image (*.pcx)"),
        QStringLiteral("ANI Image (*.ani)"),
        QStringLiteral("Portable Network Graphics (*.png)"),
        QStringLiteral("JPEG Image File (*.jpg)"),
        QStringLiteral("JPEG Image File (*.jpeg)"),
        QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Icons (*.ico)"),
        QStringLiteral("Enhanced Metafiles (*.emf)"),
        QStringLiteral("Metafiles (*.wmf)"),
    };
}

void TfrmWizard::btnSelectClick()
{
    QFileDialog dialog(this, QStringLiteral("Select image"));
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(pictureFilters());
    const QString start = m_brandmerk->LogoFileName.isEmpty() ? GetMyPicturesFolder()
                                                              : QFileInfo(m_brandmerk->LogoFileName).absolutePath();
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SelectImage(dialog.selectedFiles().constFirst());
}

bool TfrmWizard::SelectImage(const QString &path)
{
    TSBitmap picture;
    try {
        LoadGraphic(path, picture);
        // The filters offer kinds the program does not read: such a file
        // would give the stampel a logo of no pixels.
        if (picture.isEmpty())
            throw StampelError(QStringLiteral("%1 is not a picture Stampelier reads: use a JPEG (.jpg), PNG, GIF "
                                              "or BMP file.")
                                   .arg(QDir::toNativeSeparators(path)));
    } catch (const StampelError &error) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Error reading image"),
                        QMessageBox::Ok, this);
        box.setInformativeText(error.message());
        box.exec();
        return false;
    }

    m_brandmerk->LogoFileName = path;
    m_brandmerk->SetLogo(picture);
    m_brandmerk->Changed(1);
    m_brandmerk->SetWidth(picture.width());
    m_brandmerk->SetHeight(picture.height());
    // The text page's size fields show the picture's size.
    m_properties->Bind(m_brandmerk.get());

    Image7->setPixmap(QPixmap::fromImage(picture.toImage()));
    Image7->setGeometry(previewRect(QSize(picture.width(), picture.height())).translated(Panel2->contentsRect().topLeft()));
    updateControls();
    return true;
}

QRect TfrmWizard::previewRect(QSize picture, QSize frame)
{
    qint64 width = qMax(picture.width(), 0);
    qint64 height = qMax(picture.height(), 0);
    // 99 % of the current size per pass, fractions dropped, in exact integer
    // arithmetic. Dropping the fractions takes a narrow side down faster
    // than the long one: a side never goes below one pixel, so that a tall,
    // thin logo still shows as a line.
    while ((width > frame.width() || height > frame.height()) && (width > 1 || height > 1)) {
        width = qMax(width * 99 / 100, qMin<qint64>(width, 1));
        height = qMax(height * 99 / 100, qMin<qint64>(height, 1));
    }
    return QRect(frame.width() / 2 - int(width) / 2, frame.height() / 2 - int(height) / 2, int(width), int(height));
}

// --- saving and leaving ---------------------------------------------------------

void TfrmWizard::saveAs()
{
    try {
        // Every value once more through its setter: nothing changes but the
        // background, whose pure white becomes the 254 a stampel stores
        // (pure white is kept for what is keyed out), and the stampel ends
        // clean.
        m_properties->ApplyTo(*m_brandmerk);
    } catch (const StampelError &error) {
        QMessageBox::critical(this, QStringLiteral("Error"), error.message());
        return;
    }
    TfrmExplorer explorer(this);
    explorer.SetFolder(Files::stampelFolder(true));
    explorer.SetMode(TfrmExplorer::SaveMode);
    // The typed name, which the browser proposes; it is no path, so saving
    // onto an existing stampel of that name still asks to overwrite it.
    explorer.SetInitialFile(stampelName());
    explorer.SetActionText(QStringLiteral("Finish"));
    if (!explorer.Execute())
        return;
    try {
        m_brandmerk->SaveToFile(explorer.SelectedFile());
    } catch (const StampelError &error) {
        // Nothing was saved: the user may choose another place.
        QMessageBox::critical(this, QStringLiteral("Error"), error.message());
        return;
    }
    m_finished = true;
    accept();
}

bool TfrmWizard::Execute()
{
    m_finished = false;
    return exec() == QDialog::Accepted && m_finished;
}

void TfrmWizard::reject()
{
    m_finished = false;
    const auto answer = QMessageBox::question(this, QStringLiteral("Confirm"),
                                              QStringLiteral("Do you really want to abort?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        QDialog::reject();
}
