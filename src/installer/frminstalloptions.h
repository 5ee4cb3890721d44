#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The choice of the installation folder, on two pages without tabs: page 0
// takes the folder (typed or through "Browse"), page 1 shows it before
// "Install". Leaving page 1 tests the folder: the offered folder is taken as
// it is (the installation makes it), another one must exist or be created.
// A folder that already holds other files (and no earlier installation), or
// one that can never be a program's (home, a system folder), is only used
// through a subfolder of its own: the user is asked to take that subfolder
// or to choose another folder.
class TfrmInstallOptions : public QDialog
{
    Q_OBJECT
public:
    static constexpr int LastPage = 1;

    explicit TfrmInstallOptions(QWidget *parent = nullptr);

    // The offered folder is `defaultPath` immediately followed by `title`.
    void setOfferedFolder(const QString &defaultPath, const QString &title);
    // The product whose earlier installation may be installed over.
    void setProduct(const QString &product) { m_product = product; }

    // Shows the window with the offered folder; true when the user confirmed
    // a folder, false after "Exit".
    bool Execute();
    // The folder as the user confirmed it.
    QString installDir() const;
    // The folders this window created for it, from the top down.
    const QStringList &createdFolders() const { return m_created; }

    int page() const { return m_page; }

protected:
    void showEvent(QShowEvent *event) override;

public Q_SLOTS:
    // Escape and the window manager's close ask the "Exit" question.
    void reject() override;

private:
    QWidget *createFolderPage();
    QWidget *createConfirmPage();
    void positionTo(int page);
    void checkFolder();
    bool askForSubfolder(const QString &subfolder, const QString &reason);
    void btnNextClick();
    void btnBackClick();
    void btnExitClick();
    void btnBrowseClick();

    QStackedWidget *m_pages = nullptr;
    QLineEdit *edtInstallDir = nullptr;
    QLineEdit *edtInstallDir_ = nullptr;
    QPushButton *btnBrowse = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnExit = nullptr;

    QString m_defaultPath;
    QString m_title;
    QString m_product;
    QStringList m_created;
    int m_page = 0;
    bool m_confirmed = false;
};
