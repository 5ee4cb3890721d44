#pragma once

#include "model/brandmerk.h"

#include <QDialog>
#include <QFont>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class StampelWatch;
class TAnchorPanel;
class TAngledLabel;
class TColorComboBox;

// The modeless "Stampel properties" window: every setting of one stampel,
// written into it the moment a control changes (there is no OK or Cancel).
// The stampel re-renders itself and tells its editor, so the editor's
// picture follows each change.
//
// The window only borrows the stampel it is bound to; the editor window
// owns it, and is named to the window by the stampel's watch (the edit lock
// its changes set, see StampelWatch). When that watch goes with its editor,
// the window lets go of the stampel and its controls do nothing until the
// next ShowFor.
//
// The main window keeps one instance for the run (Properties > Edit), binds
// it to the active editor's stampel at idle and hides it when the last
// editor closes; closing the window only hides it.
//
// Typing in the text and dragging the see-through slider reach the stampel
// at most once per frame (16 ms), however fast the keys or the mouse
// events come, so the stampel is laid out and its lock flag touched once per
// frame at most. Whatever is still pending is written before anything else
// touches the stampel: another control, a rebinding, ApplyTo, and the window
// losing the focus or hiding (so Save in the main window sees it).
class TfrmEigenschappen : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEigenschappen(QWidget *parent = nullptr);
    ~TfrmEigenschappen() override;

    // Binds the window to `brandmerk`, fills the controls from it, shows the
    // window and brings it to the front (it does not take the focus; the
    // caller activates it when the user asked for it).
    // `watch`: that of the editor owning the stampel; none for a stampel
    // that is in no editor (the wizard's).
    void ShowFor(TBrandmerk *brandmerk, StampelWatch *watch = nullptr);
    // The same without showing: for an instance whose text panel is lent
    // out (see takeTextPanel).
    void Bind(TBrandmerk *brandmerk, StampelWatch *watch = nullptr);
    // The bound stampel; null before the first binding and once its editor
    // is gone.
    TBrandmerk *Brandmerk() const { return m_brandmerk; }

    // Applies a candidate anchor set chosen by the user: more than two
    // anchors are refused with a message and change nothing; otherwise the
    // set becomes the window's and the stampel's. Whether it was applied.
    bool SetAnchors(TAnchors candidate);
    TAnchors Anchors() const { return m_anchors; }
    // Places the example word in the example box from the anchor set.
    void PlaceExample();

    // Sets, through `target`'s setters, the bound stampel's Left, Top,
    // Right, Bottom, Anchor, Angle, Width, Height and Tekst, copies its Font,
    // then Transparent, Color, Border, BorderColor and Alignment, and ends
    // with target.Changed(0). The new-stampel wizard calls it with the bound
    // stampel itself, which turns a pure white Color into the stored 254.
    // Throws StampelError when target's mark file cannot be written.
    void ApplyTo(TBrandmerk &target);

    // The panel of the "Text" tab (the text with its font and alignment,
    // and the size), lent to the new-stampel wizard, which shows the same
    // controls on one of its pages. takeTextPanel hands it out without a
    // parent (the borrower puts it into its page); its controls keep acting
    // on the stampel this window is bound to. giveBackTextPanel puts it
    // back into the tab; the borrower calls it before it is destroyed, or
    // the panel goes with the borrower's page.
    QWidget *takeTextPanel();
    void giveBackTextPanel();

    // Writes typed text and a moved slider into the stampel now instead of
    // at the next frame.
    void commitPendingEdits();

    // The memo's background while its font is the near-white the font
    // dialog hands on for white.
    static QColor nearWhiteMemoBackground();

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    QWidget *createTextPanel();
    QWidget *createPositionPage();
    QWidget *createColorPage();
    void connectControls();
    // The stampel's size on each photo (as designed, or a percentage of a
    // side of the photo): its own group on the Position page.
    QGroupBox *createRelativeSizeGroup(QWidget *parent);
    void connectRelativeSize();
    void fillRelativeSize();

    void watchOwner(StampelWatch *watch);
    void fillControls();
    void showAnchors(TAnchors set);
    void turnExample(int angle);
    void updateMemoColors();

    void anchorPanelClicked(TAnchor anchor);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void btnSelectTransparentColorClick();
    void memoChanged();
    void trackBarChanged(int value);
    // Runs `write` on the bound stampel, after what is pending; nothing
    // while no stampel is bound or while the controls are being filled.
    template <class Change>
    void write(Change change);

    TBrandmerk *m_brandmerk = nullptr;
    StampelWatch *m_watch = nullptr;
    QMetaObject::Connection m_ownerWatch;
    TAnchors m_anchors = 0;
    bool m_filling = false;
    bool m_placed = false;
    QString m_reportedError;  // the write error already shown for this stampel

    // Edits waiting for the next frame.
    QTimer *m_frameTimer = nullptr;
    bool m_tekstPending = false;
    bool m_seeThroughPending = false;

    QFont m_memoFont;
    TColor m_memoColor = clWindowText;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet4 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;

    QWidget *pnTekst = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QLabel *Label9 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QCheckBox *cbSmoothEdges = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QLabel *Label8 = nullptr;
    QSpinBox *edtWidth = nullptr;
    QLabel *Label14 = nullptr;
    QSpinBox *edtHeight = nullptr;

    QGroupBox *GroupBox1 = nullptr;
    TAnchorPanel *pnTop = nullptr;
    TAnchorPanel *pnBottom = nullptr;
    TAnchorPanel *pnLeft = nullptr;
    TAnchorPanel *pnRight = nullptr;
    TAnchorPanel *pnCenter = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *PaintBox1 = nullptr;
    TAngledLabel *lbBrandmerk = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QSpinBox *edtLeft = nullptr;
    QSpinBox *edtRight = nullptr;
    QSpinBox *edtTop = nullptr;
    QSpinBox *edtBottom = nullptr;

    QGroupBox *GroupBox3 = nullptr;
    QCheckBox *cbTransParant = nullptr;
    QLabel *lbKleur = nullptr;
    TColorComboBox *cbAchtergrondKleur = nullptr;
    QPushButton *btnSelectTransparentColor = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QCheckBox *cbKader = nullptr;
    QLabel *lbKaderkleur = nullptr;
    TColorComboBox *cbKaderKleur = nullptr;

    QPushButton *Button1 = nullptr;

    QGroupBox *gbRelativeSize = nullptr;
    QComboBox *cbSizeOf = nullptr;
    QDoubleSpinBox *edtSizePercent = nullptr;
};
