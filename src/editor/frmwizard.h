#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>

#include <memory>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TBrandmerk;
class TfrmEigenschappen;

// "New stampel": leads the user through what every stampel needs (a name,
// text or logo, and the text and size or the picture) and saves the new
// stampel as a mark file through the stampel browser. Everything else keeps
// a new stampel's defaults and is adjusted later in the editor and the
// properties window.
//
//     TfrmWizard wizard(this);
//     if (wizard.Execute()) {
//         // the stampel is saved; wizard.Brandmerk()->FileName() is its mark file
//         editor->Brandmerk()->Assign(*wizard.Brandmerk());
//     }
//
// The wizard owns its stampel for as long as it exists; the caller copies it
// before destroying the wizard. Pages change only through "Next >" and
// "< Back" (Enter presses "Next >"); every way of leaving before the stampel
// is saved (Cancel, Esc, the close box) asks "Do you really want to abort?".
class TfrmWizard : public QDialog
{
    Q_OBJECT
public:
    // The pages, in order.
    enum Page { NamePage = 0, KindPage = 1, TextPage = 2, FinishPage = 3 };

    // The frame the logo's preview fits into, in pixels.
    static constexpr QSize PreviewFrame{97, 89};

    explicit TfrmWizard(QWidget *parent = nullptr);
    ~TfrmWizard() override;

    // Shows the wizard modally; true once the new stampel has been saved,
    // false when the user gave up.
    bool Execute();

    // The new stampel. Its FileName is empty until it is saved, then the
    // mark file it was saved as.
    TBrandmerk *Brandmerk() const { return m_brandmerk.get(); }
    // Whether the stampel has been saved.
    bool Finished() const { return m_finished; }
    // The page shown.
    int page() const;
    // The name typed on the first page.
    QString stampelName() const;

    // Makes the picture file `path` the stampel's logo, as choosing it with
    // "Select..." does: the stampel takes its pixels and size and the preview
    // shows it. A file that cannot be read is reported in an error box and
    // changes nothing. Whether the picture was taken.
    bool SelectImage(const QString &path);

    // Where a picture of `picture` pixels lands in the preview frame `frame`:
    // shrunk by 1 % per pass (fractions dropped, no side below one pixel)
    // while wider or higher than the frame, then centred with integer
    // halves. A picture that fits keeps its own size.
    static QRect previewRect(QSize picture, QSize frame = PreviewFrame);

    // The filters "Select..." offers, in order.
    static QStringList pictureFilters();

public Q_SLOTS:
    // Cancel, Esc and the close box: asks whether to abort; only Yes leaves.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void createControls();
    QWidget *createPage(const QString &picture, const QString &text, QLayout *controls);
    QWidget *createNamePage();
    QWidget *createKindPage();
    QWidget *createTextPage();
    QWidget *createFinishPage();
    void borrowTextPanel();
    void keepLenderOver();

    // Decides every button's text and enabled state; runs whenever the
    // program is idle.
    void updateControls();
    // Whether "Next >" (or "Save as") may be pressed on the page shown.
    bool mayGoOn() const;
    bool isLogo() const;
    QString nameProblem() const;
    void showPage(int page);

    void edtNewPictureNameChange();
    void rgBMtypeClick();
    void btnNextClick();
    void btnBackClick();
    void btnSelectClick();
    void btnHelpClick();
    // The last page's "Save as": the browser in save mode, then the mark file.
    void saveAs();

    std::unique_ptr<TBrandmerk> m_brandmerk;
    // A properties window of the wizard's own, never shown: it lends the
    // text page its "Text" tab and writes what the user enters there into
    // the new stampel, exactly as it does for an open one. Destroyed before
    // the stampel it is bound to.
    std::unique_ptr<TfrmEigenschappen> m_properties;
    bool m_finished = false;
    bool m_centred = false;

    QStackedWidget *PageControl1 = nullptr;
    QWidget *tsBMnaam = nullptr;
    QWidget *tsBMtype = nullptr;
    QWidget *tsBMTekst = nullptr;
    QWidget *TabSheet1 = nullptr;

    QLabel *Label1 = nullptr;  // "Stampel name:"
    QLineEdit *edtNewPictureName = nullptr;
    QLabel *lblNameProblem = nullptr;

    QGroupBox *rgBMtype = nullptr;
    QButtonGroup *m_typeButtons = nullptr;
    QRadioButton *rbText = nullptr;
    QRadioButton *rbImage = nullptr;
    QPushButton *btnSelect = nullptr;
    QLabel *Label3 = nullptr;  // "Selected image"
    QFrame *Panel2 = nullptr;
    QLabel *Image7 = nullptr;

    QWidget *m_textPanelHost = nullptr;
    QPlainTextEdit *Memo1 = nullptr;  // the borrowed panel's text

    QPushButton *btnHelp = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;
};
