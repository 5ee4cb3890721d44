#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The choice of the installation folder, on two pages without tabs: page 0
// takes the folder (typed or through "Browse"), page 1 shows it before
// "Install". Leaving page 1 tests the folder: the offered folder is taken as
// it is (the installation makes it), another one must exist or be created.
class TfrmInstallOptions : public QDialog
{
    Q_OBJECT
public:
    static constexpr int LastPage = 1;

    explicit TfrmInstallOptions(QWidget *parent = nullptr);

    // The offered folder is `defaultPath` immediately followed by `title`.
    void setOfferedFolder(const QString &defaultPath, const QString &title);

    // Shows the window with the offered folder; true when the user confirmed
    // a folder, false after "Exit".
    bool Execute();
    // The folder as the user confirmed it.
    QString installDir() const;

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
    int m_page = 0;
    bool m_confirmed = false;
};
