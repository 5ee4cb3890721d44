#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// "Burn stampel": two pages that ask which stampel to burn and where the
// burnt pictures go. The main window runs it before the burn window opens;
// the burn window reopens it (at the stampel page, without the question on
// Cancel) through its "Properties" button.
//
//     TfrmBrandWizard wizard(this);
//     wizard.SetBrandmerkFile(activeStampel);       // or empty
//     wizard.SetDestinationFolder(lastDestination);
//     if (wizard.Execute())
//         use(wizard.BrandmerkFile(), wizard.GetDestinationFolder());
//
// The forward button leaves the stampel page only when the mark file exists,
// and finishes on the destination page only when that folder exists or the
// user had it created.
class TfrmBrandWizard : public QDialog
{
    Q_OBJECT
public:
    enum Page { StampelPage = 0, DestinationPage = 1 };

    explicit TfrmBrandWizard(QWidget *parent = nullptr);

    // The mark file to burn; shown by its name in the stampel folder.
    void SetBrandmerkFile(const QString &path);
    QString BrandmerkFile() const { return m_brandmerkFile; }
    void SetDestinationFolder(const QString &folder);
    // The text of the destination field. After the wizard was finished it is
    // an absolute folder path ("~" stands for the home folder; a relative
    // path is taken from the current folder).
    QString GetDestinationFolder() const;

    // The page shown when Execute starts (the stampel page unless set).
    void SetPage(int page);
    int page() const;
    // Whether Cancel and Escape ask before the wizard closes; on when
    // created.
    void SetConfirmAbort(bool confirm) { m_confirmAbort = confirm; }
    bool ConfirmAbort() const { return m_confirmAbort; }

    // Shows the wizard modally; true only when it was finished on its last
    // page.
    bool Execute();

    // Sets the buttons' texts and enabled states from the page and the
    // fields. Runs whenever the program is idle.
    void UpdateButtons();

public Q_SLOTS:
    // Cancel: asks first while ConfirmAbort is on.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createPages();
    void createButtons();
    void btnSelectStampelClick();
    void btnBrowseClick();
    void btnNextClick();
    void btnBackClick();
    void btnHelpClick();
    bool stampelExists() const;
    bool finish();

    QStackedWidget *PageControl1 = nullptr;
    QLabel *lblStampelText = nullptr;
    QLineEdit *edtBrandmerkFilename = nullptr;
    QToolButton *btnSelectStampel = nullptr;
    QLabel *lblDestinationText = nullptr;
    QLineEdit *edtBestemming = nullptr;
    QToolButton *btnBrowse = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;

    QString m_brandmerkFile;
    bool m_confirmAbort = true;
    bool m_result = false;
    bool m_nextWasEnabled = false;
};
