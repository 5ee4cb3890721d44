/*
 * Asks where to install, over two pages: a folder field with a Browse button, then a read-only
 * confirmation of that folder. positionTo keeps the page index and the buttons in step. Stepping
 * past LastPage shows no page but runs checkFolder. checkFolder validates the folder, may redirect
 * to a subfolder of it, and creates missing levels, recording them in m_created. It then accepts,
 * or falls back to the first page. setOfferedFolder precedes Execute, which seeds the field and
 * returns whether a folder was accepted.
 */
#include "installer/frminstalloptions.h"

#include "installer/directoryobject.h"
#include "installer/installerpicture.h"
#include "installer/installfolder.h"
#include "installer/installrunner.h"

#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmInstallOptions::TfrmInstallOptions(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The customize hint combined with only the title hint asks for a title bar alone, and the
    // title is left empty.
    setWindowTitle(QString());
    m_pages = new QStackedWidget;
    m_pages->addWidget(createFolderPage());
    m_pages->addWidget(createConfirmPage());

    btnBack = new QPushButton(QStringLiteral("< Back"));
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("Next >"));
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnExit = new QPushButton(QStringLiteral("Exit"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Next is the only default button; Back, Exit and Browse lose auto-default, so Enter always
    // steps forward.
    btnBack->setAutoDefault(false);
    btnExit->setAutoDefault(false);
    connect(btnBack, &QPushButton::clicked, this, &TfrmInstallOptions::btnBackClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmInstallOptions::btnNextClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmInstallOptions::btnExitClick);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(btnExit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // At least 500 pixels wide and never smaller than the layout needs, then fixed.
    setFixedSize(QSize(500, 0).expandedTo(sizeHint()));

    // Sets Back and Next for the first page before the dialog is shown.
    positionTo(0);
}

QWidget *TfrmInstallOptions::createFolderPage()
{
    auto *page = new QWidget;
    auto *picture = new QLabel;
    picture->setPixmap(InstallerPicture::tile(InstallerPicture::Folder, 56, devicePixelRatioF()));
    picture->setAlignment(Qt::AlignTop);

    auto *label = new QLabel(QStringLiteral("Select directory to install to."));
    edtInstallDir = new QLineEdit;
    edtInstallDir->setObjectName(QStringLiteral("edtInstallDir"));
    btnBrowse = new QPushButton(QStringLiteral("Browse"));
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setAutoDefault(false);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmInstallOptions::btnBrowseClick);
    label->setBuddy(edtInstallDir);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(edtInstallDir, 1);
    folderRow->addWidget(btnBrowse);
    auto *column = new QVBoxLayout;
    column->addWidget(label);
    column->addLayout(folderRow);
    column->addStretch();

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(picture);
    layout->addSpacing(8);
    layout->addLayout(column, 1);
    return page;
}

QWidget *TfrmInstallOptions::createConfirmPage()
{
    auto *page = new QWidget;
    auto *label = new QLabel(QStringLiteral("Installation directory:"));
    edtInstallDir_ = new QLineEdit;
    edtInstallDir_->setObjectName(QStringLiteral("edtInstallDir_"));
    edtInstallDir_->setReadOnly(true);
    // Disabled so it takes no focus. Its disabled base colour is set to the button colour, so the
    // field appears greyed.
    edtInstallDir_->setEnabled(false);
    QPalette grey = edtInstallDir_->palette();
    grey.setColor(QPalette::Disabled, QPalette::Base, grey.color(QPalette::Button));
    edtInstallDir_->setPalette(grey);
    // Names the field for screen readers.
    label->setBuddy(edtInstallDir_);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(edtInstallDir_);
    layout->addStretch();
    return page;
}

void TfrmInstallOptions::setOfferedFolder(const QString &defaultPath, const QString &title)
{
    m_defaultPath = defaultPath;
    m_title = title;
}

bool TfrmInstallOptions::Execute()
{
    // The offer is concatenated as it is, so the default path carries any separator: "/opt/" and
    // "Tool" give "/opt/Tool". Resetting m_confirmed lets the dialog run again.
    edtInstallDir->setText(m_defaultPath + m_title);
    m_confirmed = false;
    exec();
    return m_confirmed;
}

QString TfrmInstallOptions::installDir() const
{
    return edtInstallDir->text();
}

void TfrmInstallOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    move(screen()->geometry().center() - QPoint(width() / 2, height() / 2));
}

void TfrmInstallOptions::positionTo(int page)
{
    m_page = page;
    // Valid pages run from 0 to LastPage. One past the last marks the Install press and hands over
    // to checkFolder, which either accepts or returns to page 0.
    btnBack->setEnabled(page != 0);
    btnNext->setText(page == LastPage ? QStringLiteral("Install") : QStringLiteral("Next >"));
    if (page > LastPage)
        checkFolder();
    else
        m_pages->setCurrentIndex(page);
}

void TfrmInstallOptions::checkFolder()
{
    // Set first and cleared on every path that does not accept, so Execute returns true only after
    // accept.
    m_confirmed = true;
    QString typed = edtInstallDir->text();
    QString folder = TInstallRunner::normalizedFolder(typed);
    if (folder.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("Please enter the directory to install to."));
        m_confirmed = false;
        positionTo(0);
        return;
    }

    // Uninstalling empties the program folder, so it must be the
    // installation's own. A subfolder that is taken may itself hold other
    // files, and is then asked about in turn.
    bool subfolderChosen = false;
    for (;;) {
        QString reason;
        // check fills reason with its own message. That message is shown as it is for another
        // installation, and for a protected folder it becomes the last part of a sentence naming
        // the product.
        const InstallFolder::State state = InstallFolder::check(folder, m_product, &reason);
        if (state == InstallFolder::State::OtherInstallation) {
            // No other folder would do either: it is that one or none.
            QMessageBox::critical(this, QStringLiteral("Error"), reason);
            m_confirmed = false;
            positionTo(0);
            return;
        }
        if (state == InstallFolder::State::HoldsOtherFiles) {
            reason = QStringLiteral("The folder %1 already holds files that were not installed with %2.")
                         .arg(folder, m_title);
        } else if (state == InstallFolder::State::Protected) {
            reason = QStringLiteral("%1 cannot be installed into %2: %3.").arg(m_title, folder, reason);
        } else {
            break;
        }
        const QString subfolder = InstallFolder::subfolder(folder, m_title);
        if (!askForSubfolder(subfolder, reason)) {
            m_confirmed = false;
            positionTo(0);
            // Focus and selection let the user type over the refused folder at once.
            edtInstallDir->setFocus();
            edtInstallDir->selectAll();
            return;
        }
        // typed follows the subfolder too, so the later comparison and the "Create directory"
        // message name the subfolder.
        folder = typed = subfolder;
        edtInstallDir->setText(subfolder);
        edtInstallDir_->setText(subfolder);
        subfolderChosen = true;
    }

    // The offered default, as typed, is accepted without asking or creating it here, and so is any
    // other folder that already exists. The comparison uses typed, not the normalized folder, so a
    // differently spelled default is treated like any other path.
    if (typed == m_defaultPath + m_title || QFileInfo(folder).isDir()) {
        accept();
        return;
    }
    // A subfolder the user chose to install into is made without asking again.
    const auto answer = subfolderChosen ? QMessageBox::Yes
                                        : QMessageBox::information(this, QStringLiteral("Information"),
                                                                   QStringLiteral("Create directory ") + typed,
                                                                   QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // Create appends each level it makes to m_created, top down, so the installation can
        // record them.
        if (TDirectoryObject(folder).Create(&m_created)) {
            accept();
            return;
        }
        QMessageBox::critical(this, QStringLiteral("Error"), QStringLiteral("Can't create directory %1.").arg(typed));
    }
    // Reached when the user declines to create the folder or its creation fails.
    m_confirmed = false;
    positionTo(0);
}

// Asks whether to install into `subfolder` of a folder that cannot be used
// as it is (`reason`), or to choose another folder; true for the subfolder.
bool TfrmInstallOptions::askForSubfolder(const QString &subfolder, const QString &reason)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), reason, QMessageBox::NoButton, this);
    box.setInformativeText(QStringLiteral("%1 needs a folder of its own, so that uninstalling it never removes "
                                          "anything else. Install into %2, or choose another folder?")
                               .arg(m_title, subfolder));
    QPushButton *into = box.addButton(QStringLiteral("Install into Subfolder"), QMessageBox::AcceptRole);
    QPushButton *other = box.addButton(QStringLiteral("Choose Another Folder"), QMessageBox::RejectRole);
    box.setDefaultButton(into);
    // Esc picks "Choose Another Folder"; anything but a click on into returns false.
    box.setEscapeButton(other);
    box.exec();
    return box.clickedButton() == into;
}

void TfrmInstallOptions::btnNextClick()
{
    positionTo(m_page + 1);
    // Copied after the page changes, so the confirmation page shows the field's current text.
    edtInstallDir_->setText(edtInstallDir->text());
}

void TfrmInstallOptions::btnBackClick()
{
    positionTo(m_page - 1);
}

void TfrmInstallOptions::btnExitClick()
{
    const auto answer = QMessageBox::question(this, QStringLiteral("Confirm"),
                                              QStringLiteral("Do you really want to cancel the installation?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        m_confirmed = false;
        // The base reject is called directly, since the overridden reject would ask again.
        QDialog::reject();
    }
}

void TfrmInstallOptions::reject()
{
    // Esc and every other reject go through the same question, so the dialog cannot be left
    // without confirming.
    btnExitClick();
}

// Qt's file dialog keeps its history in the user's settings
// (QtProject.conf in the settings folder), a file the installation would
// leave behind unrecorded. The installer's dialogs keep theirs in a
// temporary folder of their own, removed when the installer ends.
static void keepDialogSettingsPrivate()
{
    // Static, so the folder lives until the program ends and is removed then.
    static QTemporaryDir folder;
    static bool done = false;
    // If the temporary folder could not be made, the settings keep their default place.
    if (done || !folder.isValid())
        return;
    // Both formats are redirected, whichever one the dialog uses; done limits this to one time.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    done = true;
}

void TfrmInstallOptions::btnBrowseClick()
{
    // Runs before the file dialog, so its history is already redirected when it reads or writes
    // it.
    keepDialogSettingsPrivate();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Installation directory:"));
    // An empty result means the user cancelled, and the typed folder is kept.
    if (folder.isEmpty())
        return;
    edtInstallDir->setText(folder);
    // Both fields are set, so the confirmation page matches even before Next copies the text.
    edtInstallDir_->setText(folder);
}
