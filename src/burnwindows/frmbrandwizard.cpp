/*
 * Builds the two-page "Burn stampel" dialog and keeps its buttons in step with its fields. A
 * stacked widget holds the stampel page and the destination page. UpdateButtons sets Back and Next
 * from the current page and the fields, both after each setter and whenever the event loop is
 * about to wait. Next moves forward one page until the last; there finish() turns the destination
 * text into an absolute folder, offers to create it if it is missing, and only then sets m_result
 * and accepts. Execute clears m_result before exec, so it returns true only along that path;
 * Cancel, Escape and the close box leave it false.
 */
#include "burnwindows/frmbrandwizard.h"

#include "burn/outputformat.h"
#include "burnwindows/burnwindows.h"
#include "desktop/frmexplorer.h"
#include "desktop/helpfile.h"
#include "desktop/screenplacement.h"
#include "model/imagefiles.h"
#include "platform/files.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A destination as the burn takes it: "~" for the home folder, a relative
// path from the current folder (which the burn window's folder tree moves),
// so that "Save in:" shows where the files really go.
QString resolvedFolder(const QString &text)
{
    // Only "~" alone or "~/…" is expanded: with home "/home/u", "~/pics" becomes "/home/u/pics",
    // while "~x" stays a relative name.
    QString path = text;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // absoluteFilePath resolves a relative path against the process's current folder at the moment
    // of the call, so "out" lands under whatever folder is current when finish runs; cleanPath
    // then removes "." and ".." parts.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QToolButton *iconButton(const QString &name, const QString &hint, QStyle::StandardPixmap icon, QStyle *style)
{
    // StrongFocus lets Tab reach the tool button, and the hint serves as both the tooltip and the
    // accessible name.
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(style->standardIcon(icon));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

TfrmBrandWizard::TfrmBrandWizard(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Burn stampel"));
    createPages();
    createButtons();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addSpacing(8);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(460, 220);

    // There may be no event dispatcher yet, hence the check; once connected, UpdateButtons runs
    // each time the loop goes idle, so Next follows typing and files appearing on disk.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmBrandWizard::UpdateButtons);
    // Sets the buttons right away rather than waiting for the first idle pass.
    UpdateButtons();
}

void TfrmBrandWizard::createPages()
{
    PageControl1 = new QStackedWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto *stampelPage = new QWidget;
    lblStampelText = new QLabel(QStringLiteral(
        "Select a stampel for marking your imagefiles. If needed, click button to select another stampel. "));
    lblStampelText->setWordWrap(true);
    edtBrandmerkFilename = new QLineEdit;
    edtBrandmerkFilename->setObjectName(QStringLiteral("edtBrandmerkFilename"));
    // The stampel can only be changed through the select button, so the shown name cannot drift
    // from m_brandmerkFile.
    edtBrandmerkFilename->setReadOnly(true);
    edtBrandmerkFilename->setAccessibleName(QStringLiteral("Stampel"));
    auto *stampelLabel = new QLabel(QStringLiteral("Stampel"));
    stampelLabel->setBuddy(edtBrandmerkFilename);
    btnSelectStampel = iconButton(QStringLiteral("btnSelectStampel"), QStringLiteral("Select stampel"),
                                  QStyle::SP_DirOpenIcon, style());
    connect(btnSelectStampel, &QToolButton::clicked, this, &TfrmBrandWizard::btnSelectStampelClick);
    auto *stampelLayout = new QGridLayout(stampelPage);
    stampelLayout->addWidget(lblStampelText, 0, 0, 1, 3);
    stampelLayout->setRowMinimumHeight(1, 8);
    stampelLayout->addWidget(stampelLabel, 2, 0);
    stampelLayout->addWidget(edtBrandmerkFilename, 2, 1);
    stampelLayout->addWidget(btnSelectStampel, 2, 2);
    stampelLayout->setRowStretch(3, 1);

    auto *destinationPage = new QWidget;
    lblDestinationText = new QLabel(QStringLiteral("Select destination for saving imagefiles after burning"));
    lblDestinationText->setWordWrap(true);
    edtBestemming = new QLineEdit;
    edtBestemming->setObjectName(QStringLiteral("edtBestemming"));
    edtBestemming->setAccessibleName(QStringLiteral("Save in:"));
    auto *destinationLabel = new QLabel(QStringLiteral("Save in:"));
    destinationLabel->setBuddy(edtBestemming);
    btnBrowse = iconButton(QStringLiteral("btnBrowse"), QStringLiteral("Browse"), QStyle::SP_DirOpenIcon, style());
    connect(btnBrowse, &QToolButton::clicked, this, &TfrmBrandWizard::btnBrowseClick);
    auto *destinationLayout = new QGridLayout(destinationPage);
    destinationLayout->addWidget(lblDestinationText, 0, 0, 1, 3);
    destinationLayout->setRowMinimumHeight(1, 8);
    destinationLayout->addWidget(destinationLabel, 2, 0);
    destinationLayout->addWidget(edtBestemming, 2, 1);
    destinationLayout->addWidget(btnBrowse, 2, 2);
    destinationLayout->setRowStretch(3, 1);

    // Insertion order gives indices 0 and 1, which must match StampelPage and DestinationPage.
    PageControl1->addWidget(stampelPage);
    PageControl1->addWidget(destinationPage);
}

void TfrmBrandWizard::createButtons()
{
    btnHelp = new QPushButton(QStringLiteral("Help"));
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnBack = new QPushButton(QStringLiteral("< Back"));
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("Next >"));
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // As the default button, Next is the one Enter presses.
    btnNext->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnHelp, &QPushButton::clicked, this, &TfrmBrandWizard::btnHelpClick);
    connect(btnBack, &QPushButton::clicked, this, &TfrmBrandWizard::btnBackClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmBrandWizard::btnNextClick);
    // Cancel goes through the overridden reject, so the abort question applies to it.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBrandWizard::reject);
}

void TfrmBrandWizard::SetBrandmerkFile(const QString &path)
{
    m_brandmerkFile = path;
    // The field shows only the display name, while m_brandmerkFile keeps the full path that
    // stampelExists checks.
    edtBrandmerkFilename->setText(stampelDisplayName(path));
    UpdateButtons();
}

void TfrmBrandWizard::SetDestinationFolder(const QString &folder)
{
    // The text is stored as given; it is resolved to an absolute folder only in finish.
    edtBestemming->setText(folder);
    UpdateButtons();
}

QString TfrmBrandWizard::GetDestinationFolder() const
{
    return edtBestemming->text();
}

void TfrmBrandWizard::SetPage(int page)
{
    // Out-of-range pages are clamped: with two pages, SetPage(5) shows page 1 and SetPage(-1)
    // shows page 0.
    PageControl1->setCurrentIndex(qBound(0, page, PageControl1->count() - 1));
    UpdateButtons();
}

int TfrmBrandWizard::page() const
{
    return PageControl1->currentIndex();
}

bool TfrmBrandWizard::Execute()
{
    // Reset so that a second Execute cannot return a true left over from an earlier run.
    m_result = false;
    exec();
    return m_result;
}

bool TfrmBrandWizard::stampelExists() const
{
    if (m_brandmerkFile.isEmpty())
        return false;
    // The check is made on the path that replaceExtension builds with ".bmk", not on
    // m_brandmerkFile as stored.
    return QFileInfo(replaceExtension(m_brandmerkFile, QStringLiteral(".bmk"))).isFile();
}

void TfrmBrandWizard::UpdateButtons()
{
    const bool last = page() == PageControl1->count() - 1;
    btnBack->setEnabled(page() > 0);
    if (page() == StampelPage) {
        btnNext->setText(QStringLiteral("Next >"));
        const bool enabled = stampelExists();
        btnNext->setEnabled(enabled);
        // A stampel just picked: Enter goes on at once.
        if (enabled && !m_nextWasEnabled && isVisible())
            btnNext->setFocus();
        m_nextWasEnabled = enabled;
    } else {
        // With two pages, the destination page is the last one, so it shows "Continue".
        btnNext->setText(last ? QStringLiteral("Continue") : QStringLiteral("Next >"));
        // Here only a non-empty field is required; whether the folder exists is checked in finish.
        btnNext->setEnabled(!edtBestemming->text().isEmpty());
    }
}

void TfrmBrandWizard::btnNextClick()
{
    // Recomputed first, so the check below sees the fields as they are now rather than as of the
    // last idle pass.
    UpdateButtons();
    if (!btnNext->isEnabled())
        return;
    if (page() < PageControl1->count() - 1) {
        SetPage(page() + 1);
        if (page() == DestinationPage)
            edtBestemming->setFocus();
        return;
    }
    if (finish()) {
        m_result = true;
        accept();
    }
}

// The last page's forward button: the destination must exist, or be made
// now with the user's consent.
bool TfrmBrandWizard::finish()
{
    const QString folder = resolvedFolder(edtBestemming->text());
    // The resolved path is written back even when creation is then declined, so
    // GetDestinationFolder returns the absolute form.
    edtBestemming->setText(folder);
    if (QFileInfo(folder).isDir())
        return true;
    const auto answer = burnMessage(this, QMessageBox::Information,
                                    QStringLiteral("Directory %1 does not exist. Create?").arg(folder),
                                    QMessageBox::Yes | QMessageBox::No);
    // Answering No keeps the wizard open on the destination page.
    if (answer != QMessageBox::Yes)
        return false;
    QString why;
    if (CreateFolderPath(folder, &why))
        return true;
    // The message shows the reason that CreateFolderPath reported, not the folder name.
    burnMessage(this, QMessageBox::Critical, QStringLiteral("Unable to create directory %1").arg(why));
    return false;
}

void TfrmBrandWizard::btnBackClick()
{
    if (page() > 0)
        SetPage(page() - 1);
}

void TfrmBrandWizard::reject()
{
    // m_confirmAbort starts true; with it off, Cancel and Escape close without asking.
    if (m_confirmAbort) {
        const auto answer = burnMessage(this, QMessageBox::Question,
                                        QStringLiteral("Do you wish to abort the burning process?"),
                                        QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    m_result = false;
    QDialog::reject();
}

void TfrmBrandWizard::closeEvent(QCloseEvent *event)
{
    // The title bar's close box ends the wizard without a question.
    m_result = false;
    // Calls done directly, bypassing the overridden reject, so the close box never shows the abort
    // question.
    QDialog::done(QDialog::Rejected);
    event->accept();
}

void TfrmBrandWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // Cleared so that a stampel already set when the wizard opens counts as newly enabled, and
    // Next gets the focus.
    m_nextWasEnabled = false;
    UpdateButtons();
}

void TfrmBrandWizard::btnSelectStampelClick()
{
    // The lock check is on: a stampel with unsaved changes in an editor is
    // burnt as stored, and the user is asked about that first.
    TfrmExplorer explorer(this);
    explorer.SetFolder(Files::stampelFolder(true));
    // The explorer opens with help topic "05"; the wizard's own Help button uses "06".
    explorer.HelpTopic = QStringLiteral("05");
    explorer.SetMode(TfrmExplorer::OpenMode);
    explorer.CheckLock = true;
    // If the explorer is cancelled, the previous stampel stays.
    if (explorer.Execute())
        SetBrandmerkFile(explorer.SelectedFile());
}

void TfrmBrandWizard::btnBrowseClick()
{
    // The folder dialog starts at the program folder, not at the destination currently entered.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select destination"),
                                                             Files::programFolder(), QFileDialog::ShowDirsOnly);
    // An empty result means the dialog was cancelled, so the field keeps its text.
    if (!folder.isEmpty())
        SetDestinationFolder(folder);
}

void TfrmBrandWizard::btnHelpClick()
{
    // Without a HelpFile, the Help button does nothing.
    if (HelpFile)
        HelpFile->ShowTopic(QStringLiteral("06"));
}
