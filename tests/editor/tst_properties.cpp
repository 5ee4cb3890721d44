/*
 * Drives the properties window with Qt Test: each slot binds a fresh window to a TBrandmerk, works
 * its child controls by mouse, keyboard or setter, then checks what the stampel and the controls
 * hold. init makes a scratch folder for each test, makeWindow replaces any earlier window, and
 * cleanup destroys the window. Modal boxes and dialogs are answered by callbacks given to
 * whenModal, either inline or through BoxAnswer, whose shared state lets a late callback do
 * nothing. Controls are found by object name through control<T>, and data-driven slots take their
 * rows from the matching _data slot.
 */
#include "desktop/helpfile.h"
#include "desktop/helpwindow.h"
#include "desktop/modaldriver.h"
#include "desktop/testeditor.h"
#include "editor/anchorpanel.h"
#include "editor/anchorset.h"
#include "editor/angledlabel.h"
#include "editor/colorcombobox.h"
#include "editor/frmeigenschappen.h"
#include "editor/frmfontdialog.h"
#include "editor/frmtransparentcolordialog.h"
#include "model/codecs/codecs.h"
#include "model/stampelsize.h"
#include "platform/inifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// Closes the next modal window that comes up within `ms` while this object
// lives, and keeps the text of a message box. Once the object is gone, its
// watch acts no more, so a box that never came cannot take the next test's.
class BoxAnswer
{
public:
    // The watch is given a tenth of the wait, so the default of 5000 passes 500 to whenModal.
    explicit BoxAnswer(int ms = 5000)
        : m_state(std::make_shared<State>())
    {
        // The callback holds its own copy of the shared_ptr, so the State stays alive as long as
        // the callback does, even after this object is gone. The destructor only clears active,
        // and the callback tests that first.
        whenModal([state = m_state](QWidget *modal) {
            if (!state->active)
                return;
            auto *box = qobject_cast<QMessageBox *>(modal);
            // A modal that is not a QMessageBox is still closed, and a fixed marker is kept, so a
            // check for empty text fails rather than passing unnoticed.
            state->text = box ? box->text() : QStringLiteral("(another window)");
            modal->close();
        }, ms / 10);
    }
    // Clearing the flag is enough: the callback may still run later, but it will neither record
    // nor close anything.
    ~BoxAnswer() { m_state->active = false; }
    // A copy would share the same State, so destroying either object would switch off the other's
    // watch.
    BoxAnswer(const BoxAnswer &) = delete;
    BoxAnswer &operator=(const BoxAnswer &) = delete;

    // Empty until a box has come up and been closed while this object was alive.
    QString text() const { return m_state->text; }

private:
    // Shared between this object and its callback.
    struct State
    {
        // The message box text, or the marker for any other modal.
        QString text;
        // Cleared by the destructor. From then on the callback returns at once.
        bool active = true;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

// The properties window: what each control writes into the bound stampel,
// the anchor selector and its example, binding text and logo stampels, the
// font exchange and the transparent-colour picker, and how typing reaches
// the stampel.
class TestProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // init gives each test a new scratch folder, and cleanup drops the window that the test made.
    void init();
    void cleanup();

    void anchorPanelClicks_data();
    void anchorPanelClicks();
    void anchorWordsAndExample_data();
    void anchorWordsAndExample();
    void anchorsFromAFileAreShownAsTheyAre();
    void fourRotationsComeBackToUpright();

    void showForFillsWithoutChangingTheStampel();
    void everyControlWritesIntoTheStampel();
    void trackBarAt37();
    void smoothEdgesFromTheKeyboard();
    void relativeSizeFromTheKeyboard();
    void logoAndTextStampelsShowTheirOwnTabs();

    void typingReachesTheStampelOncePerFrame();
    void pendingTextGoesToTheStampelItWasTypedFor();
    void windowLetsGoWhenTheEditorIsDestroyed();
    void readOnlyMarkFileIsReportedAndTheValueKept();

    void fontExchange_data();
    void fontExchange();
    void pickerSetsTheBackground_data();
    void pickerSetsTheBackground();

    void textPanelCanBeLentAndGivenBack();
    void applyToCopiesAndEndsClean();
    void f1OpensThePropertiesPage();
    void staysOnTheScreenWhenItGrows();
    void exampleWordIsNotClipped();

private:
    // Replaces m_window, so the window made earlier in the same test is destroyed first.
    TfrmEigenschappen *makeWindow();
    template <class T>
    T *control(const char *name) const
    {
        // findChild searches all descendants, so a control inside a tab page or panel is found by
        // its object name alone.
        T *found = m_window->findChild<T *>(QLatin1String(name));
        // The warning names the control, so a renamed widget shows up in the log before its null
        // pointer is used.
        if (!found)
            qWarning("no control %s", name);
        return found;
    }
    QTabWidget *tabs() const { return control<QTabWidget>("PageControl1"); }
    QWidget *page(const char *name) const { return m_window->findChild<QWidget *>(QLatin1String(name)); }
    // Uses tab visibility rather than widget visibility, since a page that is hidden as a tab can
    // still be in the tab widget.
    bool tabShown(const char *name) const { return tabs()->isTabVisible(tabs()->indexOf(page(name))); }
    // Copies a mark file of the test data (and its picture) into the
    // scratch folder, so the test may change it.
    QString copyMarkFile(const QString &name);

    // Replaced in init. The QTemporaryDir destructor removes the previous folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Owned here, so cleanup, or a test that must, can destroy it before the stampels on the stack
    // go.
    std::unique_ptr<TfrmEigenschappen> m_window;
};

// Shown first at the bottom right corner of the screen, the window grows
// with its tab and stampel: it stays on the screen, close box and all.
void TestProperties::staysOnTheScreenWhenItGrows()
{
    TBrandmerk stampel;
    makeWindow()->ShowFor(&stampel);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // availableGeometry leaves out the parts of the screen taken by the desktop's own bars.
    const QRect screen = m_window->screen()->availableGeometry();
    QVERIFY2(screen.contains(m_window->frameGeometry()), "placed on the screen");
    // Grows the window by 120 × 90. If it stays in the same place, its bottom right would go off
    // the screen.
    m_window->resize(m_window->size() + QSize(120, 90));
    // QTRY keeps the event loop running until the frame fits or the timeout passes. The message
    // gives the last frame as x,y wxh.
    QTRY_VERIFY2(screen.contains(m_window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(m_window->frameGeometry().x())
                                .arg(m_window->frameGeometry().y())
                                .arg(m_window->frameGeometry().width())
                                .arg(m_window->frameGeometry().height())));
    m_window.reset();  // before the stampel it shows
}

// The Position tab's example word in a font wider than the one it was laid
// out for (a substitute): drawn smaller, whole, in its box.
void TestProperties::exampleWordIsNotClipped()
{
    makeWindow();
    auto *word = m_window->findChild<TAngledLabel *>(QStringLiteral("lbBrandmerk"));
    QVERIFY(word);
    QFont wide = word->font();
    // A larger point size than the label was laid out for, so the word must shrink to fit.
    wide.setPointSize(14);
    word->setFont(wide);
    for (int turns : {0, 1}) {
        word->setTurns(turns);
        const QFontMetricsF metrics(word->fittedFont());
        // An odd number of turns lays the word on its side, so its length runs along the label's
        // height instead of its width.
        const int along = turns % 2 ? word->height() : word->width();
        // The text is measured in the font the label reports from fittedFont. It must be no wider
        // than the side it runs along.
        QVERIFY2(metrics.boundingRect(word->text()).width() <= along, qPrintable(QString::number(turns)));
    }
}

void TestProperties::init()
{
    // Each test gets an empty folder of its own, so files copied by one test are never seen by
    // another.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestProperties::cleanup()
{
    // Destroys the window after every test, including a test that failed early.
    m_window.reset();
}

TfrmEigenschappen *TestProperties::makeWindow()
{
    m_window = std::make_unique<TfrmEigenschappen>();
    return m_window.get();
}

QString TestProperties::copyMarkFile(const QString &name)
{
    // Copies the mark file together with its picture of the same name. A source that does not
    // exist is skipped without a warning.
    for (const QString &ext : {QStringLiteral(".bmk"), QStringLiteral(".bmp")}) {
        // STAMPELIER_TEST_DATA is a string literal, so it joins the path literal at compile time.
        const QString from = QStringLiteral(STAMPELIER_TEST_DATA "/stampel/") + name + ext;
        if (QFile::exists(from))
            QFile::copy(from, m_folder->filePath(name + ext));
    }
    // The .bmk path is returned even when no file was copied, so a missing test file shows up
    // later, when it is loaded.
    return m_folder->filePath(name + QStringLiteral(".bmk"));
}

// --- anchors ------------------------------------------------------------------

void TestProperties::anchorPanelClicks_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("refused");
    // How the user asks: the mouse, Space on the focused panel, or the
    // toggle action a screen reader offers.
    QTest::addColumn<QString>("way");

    // At most two anchors may be set, and only one edge from each opposite pair. Clicking an edge
    // whose opposite is set replaces it: Right|Bottom with Left gives Left|Bottom. Clicking a
    // member takes it away.
    QTest::newRow("left replaces right") << (akRight | akBottom) << "pnLeft" << (akLeft | akBottom) << false << "mouse";
    QTest::newRow("bottom again leaves") << (akLeft | akBottom) << "pnBottom" << int(akLeft) << false << "mouse";
    QTest::newRow("top replaces bottom") << (akRight | akBottom) << "pnTop" << (akRight | akTop) << false << "space";
    QTest::newRow("centre as third is refused") << (akRight | akBottom) << "pnCenter" << (akRight | akBottom) << true
                                                << "mouse";
    // Left|Center plus Top would make three, and Top replaces neither of them, so the set stays as
    // it was and a box explains why.
    QTest::newRow("edge as third is refused") << (akLeft | akCenter) << "pnTop" << (akLeft | akCenter) << true
                                              << "toggle";
    QTest::newRow("centre joins one edge") << int(akBottom) << "pnCenter" << (akBottom | akCenter) << false
                                           << "toggle";
    // Top leaves before the count is made, so the set stays at two.
    QTest::newRow("bottom replaces top beside centre") << (akTop | akCenter) << "pnBottom" << (akBottom | akCenter)
                                                       << false << "mouse";
    // Taking the only member away leaves an empty set, value 0.
    QTest::newRow("centre again leaves") << int(akCenter) << "pnCenter" << 0 << false << "space";
    // From an empty set, any single panel is accepted.
    QTest::newRow("first anchor of none") << 0 << "pnRight" << int(akRight) << false << "mouse";
}

void TestProperties::anchorPanelClicks()
{
    QFETCH(int, start);
    QFETCH(QString, panel);
    QFETCH(int, expected);
    QFETCH(bool, refused);
    QFETCH(QString, way);

    TBrandmerk b;
    b.SetAnchor(start);
    // Changed(0) leaves Modified() at 0, so the count checked at the end comes only from the
    // click.
    b.Changed(0);
    makeWindow()->ShowFor(&b);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Brings the page with the anchor panels to the front, so they can take mouse clicks and
    // focus.
    tabs()->setCurrentWidget(page("TabSheet1"));

    // Refused rows wait up to 5000 ms for their box. Accepted rows still watch for 200 ms, so an
    // unexpected box is caught and closed.
    const BoxAnswer message(refused ? 5000 : 200);
    auto *clicked = control<TAnchorPanel>(qPrintable(panel));
    if (way == QLatin1String("mouse")) {
        QTest::mouseClick(clicked, Qt::LeftButton);
    } else if (way == QLatin1String("space")) {
        clicked->setFocus();
        QTest::keyClick(clicked, Qt::Key_Space);
    } else {
        clicked->toggle();
    }
    // 300 ms is longer than the 200 ms watch, so an empty text means no box came.
    if (!refused)
        QTest::qWait(300); // long enough for a box to have come up

    // Text is empty exactly when no refusal was expected.
    QCOMPARE(message.text().isEmpty(), !refused);
    if (refused)
        QVERIFY2(message.text().startsWith(QStringLiteral("You can select no more than 2 positions.")),
                 qPrintable(message.text()));
    QCOMPARE(b.Anchor(), expected);
    QCOMPARE(m_window->Anchors(), expected);
    // 1 when the set changed. 0 for a refused click, so a refusal writes nothing.
    QCOMPARE(b.Modified(), expected != start ? 1 : 0);
    // The panels, the edits and the words all show the set.
    const std::pair<const char *, const char *> parts[] = {
        {"pnLeft", "edtLeft"}, {"pnRight", "edtRight"}, {"pnTop", "edtTop"}, {"pnBottom", "edtBottom"}};
    for (const auto &[panelName, editName] : parts) {
        // Each panel reports its own bit through anchor(), and the bit is tested against the
        // expected set.
        const bool member = expected & control<TAnchorPanel>(panelName)->anchor();
        QCOMPARE(control<TAnchorPanel>(panelName)->member(), member);
        // A side's distance edit is enabled only while that side is anchored.
        QCOMPARE(control<QSpinBox>(editName)->isEnabled(), member);
    }
    QCOMPARE(control<TAnchorPanel>("pnCenter")->member(), bool(expected & akCenter));
    // Label6 must match anchorWords for the same set, such as "(Right Bottom)".
    QCOMPARE(control<QLabel>("Label6")->text(), anchorWords(expected));
}

void TestProperties::anchorWordsAndExample_data()
{
    QTest::addColumn<int>("anchors");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");

    // The box is 81 × 57, the word 36 × 18 upright and 18 × 36 turned.
    QTest::newRow("none: top left") << 0 << 0 << "()" << QPoint(0, 0) << QSize(36, 18);
    // Left and Top put the word at the origin of the box.
    QTest::newRow("left top") << (akLeft | akTop) << 0 << "(Left Top)" << QPoint(0, 0) << QSize(36, 18);
    // Right and Bottom: 81 − 36 = 45 and 57 − 18 = 39.
    QTest::newRow("right bottom") << (akRight | akBottom) << 0 << "(Right Bottom)" << QPoint(45, 39)
                                  << QSize(36, 18);
    QTest::newRow("bottom centre") << (akBottom | akCenter) << 0 << "(Bottom Center)" << QPoint(22, 39)
                                   << QSize(36, 18);
    // Centre alone: (81 − 36) / 2 = 22.5 rounds down to 22, and (57 − 18) / 2 = 19.5 rounds down
    // to 19.
    QTest::newRow("centre alone") << int(akCenter) << 0 << "(Center)" << QPoint(22, 19) << QSize(36, 18);
    QTest::newRow("right centre") << (akRight | akCenter) << 0 << "(Right Center)" << QPoint(45, 19)
                                  << QSize(36, 18);
    QTest::newRow("top alone") << int(akTop) << 0 << "(Top)" << QPoint(0, 0) << QSize(36, 18);
    // Turned once the word is 18 × 36, so right bottom is 81 − 18 = 63 and 57 − 36 = 21.
    QTest::newRow("right bottom, a quarter turn") << (akRight | akBottom) << 1 << "(Right Bottom)" << QPoint(63, 21)
                                                  << QSize(18, 36);
    // Half a turn keeps the upright size and place.
    QTest::newRow("centre, half a turn") << int(akCenter) << 2 << "(Center)" << QPoint(22, 19) << QSize(36, 18);
    // Three turns, bottom centre: (81 − 18) / 2 = 31.5 rounds down to 31, and y = 57 − 36 = 21.
    QTest::newRow("bottom centre, three turns") << (akBottom | akCenter) << 3 << "(Bottom Center)"
                                                << QPoint(31, 21) << QSize(18, 36);
}

void TestProperties::anchorWordsAndExample()
{
    QFETCH(int, anchors);
    QFETCH(int, angle);
    QFETCH(QString, words);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);

    TBrandmerk b;
    b.SetAnchor(anchors);
    b.SetAngle(angle);
    makeWindow()->ShowFor(&b);
    QCOMPARE(control<QLabel>("Label6")->text(), words);
    auto *example = control<TAngledLabel>("lbBrandmerk");
    // The example word must be drawn inside PaintBox1, the box its place is measured in.
    QCOMPARE(example->parentWidget(), control<QFrame>("PaintBox1"));
    // Compared by position in the parent. The numbers in the rows are worked from the box size.
    QCOMPARE(example->pos(), place);
    QCOMPARE(example->size(), size);
    QCOMPARE(example->turns(), angle);
    // With no anchors, every distance edit is disabled.
    if (anchors == 0) {
        for (const char *edit : {"edtLeft", "edtRight", "edtTop", "edtBottom"})
            QVERIFY2(!control<QSpinBox>(edit)->isEnabled(), edit);
    }
}

void TestProperties::anchorsFromAFileAreShownAsTheyAre()
{
    // A mark file may hold any anchors; showing them is no choice of the
    // user, so nothing is refused and nothing written.
    TBrandmerk b;
    // Three anchors, one more than a click would allow.
    b.SetAnchor(akLeft | akRight | akBottom);
    b.Changed(0);
    const BoxAnswer message(200);
    makeWindow()->ShowFor(&b);
    // Leaving the anchor page and coming back must show the set again without testing it against
    // the limit.
    tabs()->setCurrentWidget(page("TabSheet2"));
    tabs()->setCurrentWidget(page("TabSheet1"));
    // Waits past the 200 ms watch, so an empty text proves no box came.
    QTest::qWait(300);
    QVERIFY2(message.text().isEmpty(), qPrintable(message.text()));
    QCOMPARE(control<QLabel>("Label6")->text(), QStringLiteral("(Left Right Bottom)"));
    QCOMPARE(b.Anchor(), akLeft | akRight | akBottom);
    // Showing alone writes nothing to the stampel.
    QCOMPARE(b.Modified(), 0);
    // A click that leaves two is taken.
    QTest::mouseClick(control<TAnchorPanel>("pnLeft"), Qt::LeftButton);
    QCOMPARE(b.Anchor(), akRight | akBottom);
}

void TestProperties::fourRotationsComeBackToUpright()
{
    TBrandmerk b;
    b.SetAnchor(akRight | akBottom);
    b.Changed(0);
    makeWindow()->ShowFor(&b);
    auto *rotate = control<QToolButton>("SpeedButton1");
    QCOMPARE(rotate->toolTip(), QStringLiteral("Rotate"));
    auto *example = control<TAngledLabel>("lbBrandmerk");
    const QPoint sideways(63, 21);
    const QPoint upright(45, 39);
    // Odd clicks lay the word on its side at (63, 21); even clicks stand it upright at (45, 39).
    const QPoint expected[] = {sideways, upright, sideways, upright};
    for (int click = 1; click <= 4; ++click) {
        rotate->click();
        // The angle counts quarter turns and wraps from 3 to 0.
        QCOMPARE(b.Angle(), click % 4);
        QCOMPARE(example->turns(), click % 4);
        // The word keeps to the anchored corner as it turns.
        QCOMPARE(example->pos(), expected[click - 1]);
    }
    // Four changes leave Modified() at 1, not at 4.
    QCOMPARE(b.Modified(), 1);
    // Rotating leaves the anchors alone.
    QCOMPARE(b.Anchor(), akRight | akBottom);
}

// --- binding and the controls ---------------------------------------------------

void TestProperties::showForFillsWithoutChangingTheStampel()
{
    const QString markFile = copyMarkFile(QStringLiteral("small"));
    TBrandmerk b;
    b.LoadFromFile(markFile);
    // Reads the file's bytes before binding, to compare them after showing.
    const QByteArray before = [&] {
        QFile f(markFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    makeWindow()->ShowFor(&b);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Stampel properties"));
    QCOMPARE(m_window->Brandmerk(), &b);
    QCOMPARE(b.Modified(), 0);
    QFile after(markFile);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Byte for byte, the mark file on disk is left as it was.
    QCOMPARE(after.readAll(), before);

    QCOMPARE(control<QSpinBox>("edtLeft")->value(), b.Left());
    QCOMPARE(control<QSpinBox>("edtTop")->value(), b.Top());
    QCOMPARE(control<QSpinBox>("edtRight")->value(), b.Right());
    QCOMPARE(control<QSpinBox>("edtBottom")->value(), b.Bottom());
    QCOMPARE(control<QSpinBox>("edtWidth")->value(), b.Width());
    QCOMPARE(control<QSpinBox>("edtHeight")->value(), b.Height());
    // The memo holds \n line breaks and the stampel holds \r\n, so the memo text is converted
    // before comparing.
    QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText().replace(u'\n', QLatin1String("\r\n")), b.Tekst());
    QCOMPARE(control<QComboBox>("ComboBox1")->currentIndex(), b.Alignment());
    QCOMPARE(control<TColorComboBox>("cbAchtergrondKleur")->color(), b.Color());
    QCOMPARE(control<QCheckBox>("cbTransParant")->isChecked(), b.Transparent());
    // The background colour can be chosen only when the stampel is not transparent.
    QCOMPARE(control<TColorComboBox>("cbAchtergrondKleur")->isEnabled(), !b.Transparent());
    QCOMPARE(control<TColorComboBox>("cbKaderKleur")->color(), b.BorderColor());
    QCOMPARE(control<QCheckBox>("cbKader")->isChecked(), b.Border());
    QCOMPARE(control<QCheckBox>("cbSmoothEdges")->isChecked(), b.SmoothEdges());
    QCOMPARE(control<QSlider>("TrackBar1")->value(), b.SeeThrough());
    // Label12 shows the see-through value with a percent sign.
    QCOMPARE(control<QLabel>("Label12")->text(), QString::number(b.SeeThrough()) + QLatin1Char('%'));

    // A new stampel keeps the pure white it was made with: filling the
    // colour box is not choosing a colour.
    TBrandmerk fresh;
    // The same window is bound again, without closing it first.
    m_window->ShowFor(&fresh);
    QCOMPARE(fresh.Color(), clWhite);
    QCOMPARE(fresh.Modified(), 0);
    QCOMPARE(control<TColorComboBox>("cbAchtergrondKleur")->color(), clWhite);
}

void TestProperties::everyControlWritesIntoTheStampel()
{
    TBrandmerk b;
    makeWindow()->ShowFor(&b);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    auto *memo = control<QPlainTextEdit>("Memo1");
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("Korvel"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("2024"));
    // QTRY because typed text reaches the stampel later than the keys do.
    QTRY_COMPARE(b.Tekst(), QStringLiteral("Korvel\r\n2024"));
    QCOMPARE(b.Modified(), 1);

    // The combo box index is stored as it is, as the alignment.
    control<QComboBox>("ComboBox1")->setCurrentIndex(2);
    QCOMPARE(b.Alignment(), 2);
    // A size below 1 goes to the stampel as typed, which draws nothing.
    control<QSpinBox>("edtWidth")->setValue(0);
    QCOMPARE(b.Width(), 0);
    QVERIFY(b.Bitmap().isEmpty());
    control<QSpinBox>("edtWidth")->setValue(420);
    control<QSpinBox>("edtHeight")->setValue(90);
    QCOMPARE(b.Width(), 420);
    QCOMPARE(b.Height(), 90);

    // The default anchors are Right and Bottom: those two edits are open.
    auto *right = control<QSpinBox>("edtRight");
    right->setValue(12);
    QCOMPARE(b.Right(), 12);
    // Below 1 the stampel keeps 1, and the edit keeps what was typed.
    auto *bottom = control<QSpinBox>("edtBottom");
    // Selects the old text so the typed "-5" replaces it instead of being added to it.
    bottom->selectAll();
    QTest::keyClicks(bottom, QStringLiteral("-5"));
    QCOMPARE(b.Bottom(), 1);
    QCOMPARE(bottom->value(), -5);

    auto *transparent = control<QCheckBox>("cbTransParant");
    auto *background = control<TColorComboBox>("cbAchtergrondKleur");
    // A new stampel starts transparent, so the background colour box starts disabled.
    QVERIFY(transparent->isChecked());
    QVERIFY(!background->isEnabled());
    // Clearing transparent enables the colour box.
    transparent->click();
    QCOMPARE(b.Transparent(), false);
    QVERIFY(background->isEnabled());
    // Chosen in the list by the keyboard, as a user would.
    background->setColor(clBlack);
    QTest::keyClick(background, Qt::Key_Down);
    QCOMPARE(b.Color(), TColor(0x000080)); // the entry after Black: Maroon

    auto *frame = control<QCheckBox>("cbKader");
    auto *frameColor = control<TColorComboBox>("cbKaderKleur");
    // The border colour box stays disabled until Border is ticked.
    QVERIFY(!frameColor->isEnabled());
    frame->click();
    QCOMPARE(b.Border(), true);
    QVERIFY(frameColor->isEnabled());
    // The keyboard step below starts from this entry.
    frameColor->setColor(0x0000FF);
    QTest::keyClick(frameColor, Qt::Key_Down);
    QCOMPARE(b.BorderColor(), TColor(0x00FF00)); // Red, then Lime
}

// The check box sits beside the font button: Tab reaches it from there and
// Space or its mnemonic switches the stampel's smooth edges; showing a
// stampel that has them ticks it without changing anything.
void TestProperties::smoothEdgesFromTheKeyboard()
{
    TBrandmerk b;
    makeWindow()->ShowFor(&b);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *font = control<QPushButton>("SpeedButton2");
    auto *smooth = control<QCheckBox>("cbSmoothEdges");
    QCOMPARE(smooth->text(), QStringLiteral("S&mooth edges"));
    QVERIFY(!smooth->isChecked());
    font->setFocus();
    // Tab goes from the font button straight to the check box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), smooth);
    // Space on the focused box toggles it and writes to the stampel.
    QTest::keyClick(smooth, Qt::Key_Space);
    QVERIFY(b.SmoothEdges());
    QCOMPARE(b.Modified(), 1);
    // Alt+M is the mnemonic of "S&mooth edges" and toggles the box back.
    QTest::keyClick(m_window.get(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(!b.SmoothEdges()); // a mnemonic clicks when the pressed look is over

    TBrandmerk soft;
    soft.SetSmoothEdges(true);
    soft.Changed(0);
    m_window->ShowFor(&soft);
    // A stampel with smooth edges ticks the box when it is shown. Modified stays 0.
    QVERIFY(smooth->isChecked());
    QCOMPARE(soft.Modified(), 0);
}

void TestProperties::relativeSizeFromTheKeyboard()
{
    TBrandmerk b;
    makeWindow()->ShowFor(&b);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    tabs()->setCurrentWidget(page("TabSheet1"));
    auto *sizeOf = control<QComboBox>("cbSizeOf");
    auto *percent = control<QDoubleSpinBox>("edtSizePercent");
    // By default the size is as designed, and the percent edit is disabled.
    QCOMPARE(sizeOf->currentIndex(), int(SizeAsDesigned));
    QVERIFY(!percent->isEnabled());

    // Alt+Z must put the focus on cbSizeOf. QTRY lets the event loop handle the shortcut first.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), sizeOf);
    // Down moves to the next entry, SizeOfShorterSide, which enables the percent edit.
    QTest::keyClick(sizeOf, Qt::Key_Down);
    QCOMPARE(b.SizeOf(), int(SizeOfShorterSide));
    QCOMPARE(b.Modified(), 1);
    QVERIFY(percent->isEnabled());
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), percent);
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("12.5"));
    // The percent is stored in hundredths: 12.5 × 100 = 1250.
    QCOMPARE(b.SizeHundredths(), 1250);

    // Another stampel's size is shown without changing it.
    TBrandmerk other;
    // 705 hundredths are shown as 7.05.
    other.SetRelativeSize(SizeOfLongerSide, 705);
    other.Changed(0);
    m_window->ShowFor(&other);
    QCOMPARE(sizeOf->currentIndex(), int(SizeOfLongerSide));
    QCOMPARE(percent->value(), 7.05);
    QCOMPARE(other.Modified(), 0);
    sizeOf->setFocus();
    // Home goes back to the first entry, SizeAsDesigned, and disables the percent edit again.
    QTest::keyClick(sizeOf, Qt::Key_Home);
    QCOMPARE(other.SizeOf(), int(SizeAsDesigned));
    QVERIFY(!percent->isEnabled());
}

void TestProperties::trackBarAt37()
{
    TBrandmerk b;
    makeWindow()->ShowFor(&b);
    QCOMPARE(control<QLabel>("Label12")->text(), QStringLiteral("0%"));
    auto *trackBar = control<QSlider>("TrackBar1");
    // The label follows at once; the stampel gets the value later, so it is checked with QTRY.
    trackBar->setValue(37);
    QCOMPARE(control<QLabel>("Label12")->text(), QStringLiteral("37%"));
    QTRY_COMPARE(b.SeeThrough(), 37);
    // By the keyboard, one step at a time.
    trackBar->setFocus();
    // One Right arrow is one step: from 37 to 38.
    QTest::keyClick(trackBar, Qt::Key_Right);
    QCOMPARE(control<QLabel>("Label12")->text(), QStringLiteral("38%"));
    QTRY_COMPARE(b.SeeThrough(), 38);
}

void TestProperties::logoAndTextStampelsShowTheirOwnTabs()
{
    TBrandmerk text;
    text.SetTekst(QStringLiteral("© Korvel"));
    text.Changed(0);
    TBrandmerk logo;
    logo.LoadFromFile(QStringLiteral(STAMPELIER_TEST_DATA "/stampel/logo.bmk"));
    // logo.bmk is loaded as a logo stampel, MarkType 1.
    QCOMPARE(int(logo.MarkType), 1);

    makeWindow()->ShowFor(&text);
    // A text stampel opens on TabSheet4, its text tab, and the colour picker button is hidden.
    QCOMPARE(tabs()->currentWidget(), page("TabSheet4"));
    QVERIFY(tabShown("TabSheet4"));
    QVERIFY(control<QPushButton>("btnSelectTransparentColor")->isHidden());

    m_window->ShowFor(&logo);
    // A logo hides the text tab, so the window moves to TabSheet1 and shows the picker button.
    QCOMPARE(tabs()->currentWidget(), page("TabSheet1"));
    QVERIFY(!tabShown("TabSheet4"));
    QVERIFY(!control<QPushButton>("btnSelectTransparentColor")->isHidden());

    m_window->ShowFor(&text);
    QVERIFY(tabShown("TabSheet4"));
    // Showing a text stampel brings its tab back without making it current.
    QCOMPARE(tabs()->currentWidget(), page("TabSheet1"));
    QVERIFY(control<QPushButton>("btnSelectTransparentColor")->isHidden());
    // Switching between stampels changes neither of them.
    QCOMPARE(text.Modified(), 0);
    QCOMPARE(logo.Modified(), 0);
}

// --- typing and the stampel's lifetime --------------------------------------------

void TestProperties::typingReachesTheStampelOncePerFrame()
{
    TBrandmerk b;
    makeWindow()->ShowFor(&b);
    // Draws once first, so the count below counts only the drawing caused by typing.
    b.Bitmap();
    const quint64 drawn = b.DrawCount();
    auto *memo = control<QPlainTextEdit>("Memo1");
    memo->setFocus();
    // Keys faster than frames, with the stampel drawn after every key as an
    // eager editor would: the text is laid out once, not once per key.
    for (const QChar c : QStringLiteral("All rights reserved")) {
        // Each character is sent as a single key, followed by a draw, as an editor would do.
        QTest::keyClick(memo, c.toLatin1());
        b.Bitmap();
    }
    QTRY_COMPARE(b.Tekst(), QStringLiteral("All rights reserved"));
    b.Bitmap();
    // Exactly one more draw for the whole sentence.
    QCOMPARE(b.DrawCount() - drawn, quint64(1));
}

void TestProperties::pendingTextGoesToTheStampelItWasTypedFor()
{
    TBrandmerk first;
    TBrandmerk second;
    second.SetTekst(QStringLiteral("second"));
    second.Changed(0);
    makeWindow()->ShowFor(&first);
    auto *memo = control<QPlainTextEdit>("Memo1");
    QTest::keyClicks(memo, QStringLiteral("first"));
    auto *trackBar = control<QSlider>("TrackBar1");
    // A second change, also waiting to be written.
    trackBar->setValue(60);
    // Rebound within the same frame: what was typed still goes to the first.
    m_window->ShowFor(&second);
    // Rebinding first writes what was waiting to the stampel it was meant for.
    QCOMPARE(first.Tekst(), QStringLiteral("first"));
    QCOMPARE(first.SeeThrough(), 60);
    QCOMPARE(second.Tekst(), QStringLiteral("second"));
    QCOMPARE(second.SeeThrough(), 0);
    // The second stampel is only shown, so it stays unmodified.
    QCOMPARE(second.Modified(), 0);

    // Hiding the window (Close) writes too.
    QTest::keyClicks(memo, QStringLiteral("!"));
    // Button1 hides the window.
    control<QPushButton>("Button1")->click();
    QVERIFY(!m_window->isVisible());
    // The "!" typed for the second stampel was written when the window was hidden.
    QVERIFY(second.Tekst().contains(u'!'));
}

void TestProperties::windowLetsGoWhenTheEditorIsDestroyed()
{
    // The editor owns the stampel. Watch lets the window hear when the editor is destroyed.
    auto *editor = new TestEditor(QStringLiteral("Gone"));
    TBrandmerk *b = editor->Brandmerk();
    makeWindow()->ShowFor(b, editor->Watch());
    QCOMPARE(m_window->Brandmerk(), b);
    QTest::keyClicks(control<QPlainTextEdit>("Memo1"), QStringLiteral("typed"));
    delete editor;
    // Deleting the editor unbinds the window at once.
    QCOMPARE(m_window->Brandmerk(), nullptr);
    // Nothing is written anywhere now, also not what was pending.
    QTest::qWait(50);
    // Changes made after unbinding must leave the window unbound and must not reach any stampel.
    control<QSpinBox>("edtWidth")->setValue(77);
    control<QToolButton>("SpeedButton1")->click();
    QCOMPARE(m_window->Brandmerk(), nullptr);
}

void TestProperties::readOnlyMarkFileIsReportedAndTheValueKept()
{
    const QString markFile = copyMarkFile(QStringLiteral("small"));
    TBrandmerk b;
    StampelWatch watch(&b); // as its editor would
    b.LoadFromFile(markFile);
    makeWindow()->ShowFor(&b, &watch);
    // The owner may only read, so writing the file fails.
    QVERIFY(QFile::setPermissions(markFile, QFile::ReadOwner));
    auto *width = control<QSpinBox>("edtWidth");
    {
        const BoxAnswer message;
        // The failed write brings up a box naming the file.
        width->setValue(b.Width() + 10);
        QCOMPARE(message.text(), QStringLiteral("Unable to write to %1").arg(markFile));
        // The stampel still takes the new width, even though the file could not be written.
        QCOMPARE(b.Width(), width->value());
    }
    {
        // Said once: every further change would fail alike.
        const BoxAnswer message(200);
        // A second change of width and of text, both of which would fail to write in the same way.
        width->setValue(b.Width() + 10);
        QTest::keyClicks(control<QPlainTextEdit>("Memo1"), QStringLiteral("more"));
        QTRY_VERIFY(b.Tekst().contains(QStringLiteral("more")));
        // Waits past the 200 ms watch, so an empty text proves no second box came.
        QTest::qWait(300);
        QVERIFY2(message.text().isEmpty(), qPrintable(message.text()));
        QCOMPARE(b.Width(), width->value());
    }
    // Gives the owner write permission back before the folder is removed.
    QFile::setPermissions(markFile, QFile::ReadOwner | QFile::WriteOwner);
}

// --- font exchange and picker -------------------------------------------------

void TestProperties::fontExchange_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("colorName");
    QTest::addColumn<TColor>("fontColor");
    QTest::addColumn<QColor>("memoBackground");

    // White text is not shown on a white memo: the colour becomes kNearWhite, and the memo gets
    // the window's near-white background.
    QTest::newRow("white is kept off the background")
        << true << "White" << TfrmFontDialog::kNearWhite << TfrmEigenschappen::nearWhiteMemoBackground();
    QTest::newRow("navy") << true << "Navy" << TColor(0x800000) << QColor(Qt::white);
    // Cancelling leaves the colour as it was: clWindowText, with a white memo.
    QTest::newRow("cancelled") << false << "Navy" << clWindowText << QColor(Qt::white);
}

void TestProperties::fontExchange()
{
    QFETCH(bool, ok);
    QFETCH(QString, colorName);
    QFETCH(TColor, fontColor);
    QFETCH(QColor, memoBackground);

    TBrandmerk b;
    b.SetTekst(QStringLiteral("Korvel"));
    b.SetShadowDepth(6);
    b.Changed(0);
    makeWindow()->ShowFor(&b);

    bool driven = false;
    // Runs once the font dialog is modal. Any other modal is closed without being driven.
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmFontDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        driven = true;
        // The dialog opens with the stampel's values.
        QCOMPARE(dialog->ShadowDepth(), 6);
        auto *color = dialog->findChild<TColorComboBox *>(QStringLiteral("JvColorComboBox1"));
        // Picks the colour by its name in the list.
        color->setCurrentIndex(color->findText(colorName));
        dialog->findChild<QCheckBox *>(QStringLiteral("cbBold"))->click();
        dialog->findChild<QCheckBox *>(QStringLiteral("cbShadow"))->click();
        // 20 is entered, but the accepted rows expect 15 to come back.
        dialog->findChild<QSpinBox *>(QStringLiteral("seShadowDepth"))->setValue(20);
        // Cancelling discards every change made above.
        dialog->findChild<QPushButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
    });
    control<QPushButton>("SpeedButton2")->click();
    // Fails if no font dialog ever came up.
    QVERIFY(driven);

    QCOMPARE(b.Font.color, fontColor);
    auto *memo = control<QPlainTextEdit>("Memo1");
    QCOMPARE(memo->palette().color(QPalette::Base), memoBackground);
    if (!ok) {
        QCOMPARE(b.Modified(), 0);
        // After cancelling, bold, shadow and depth are all as they were.
        QCOMPARE(b.Font.style, 0);
        QCOMPARE(b.Shadow, false);
        QCOMPARE(b.ShadowDepth(), 6);
        return;
    }
    QCOMPARE(b.Modified(), 1);
    // The accepted dialog adds bold, turns shadow on, sets depth 15 and size 8.
    QCOMPARE(b.Font.style, int(fsBold));
    QCOMPARE(b.Font.size, 8);
    QCOMPARE(b.Shadow, true);
    QCOMPARE(b.ShadowDepth(), 15);
    QCOMPARE(memo->font().pointSize(), 8);
    QVERIFY(memo->font().bold());
    // The memo shows the stampel's font and colour.
    QCOMPARE(memo->palette().color(QPalette::Text), toQColor(fontColor));
}

void TestProperties::pickerSetsTheBackground_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("picked and accepted") << true;
    QTest::newRow("picked and cancelled") << false;
}

void TestProperties::pickerSetsTheBackground()
{
    QFETCH(bool, ok);
    const QString markFile = copyMarkFile(QStringLiteral("logo"));
    TBrandmerk b;
    b.LoadFromFile(markFile);
    const TColor before = b.Color();
    makeWindow()->ShowFor(&b);
    tabs()->setCurrentWidget(page("TabSheet2"));

    // The pixel to pick: one that is neither the background nor white.
    QPoint spot;
    // clNone marks that no pixel has been found yet.
    TColor picked = clNone;
    // The outer loop stops once a pixel is picked; break only leaves the inner loop.
    for (int y = 0; y < b.Logo.height() && picked == clNone; ++y) {
        for (int x = 0; x < b.Logo.width(); ++x) {
            const TColor c = b.Logo.pixel(x, y);
            // The pixel at (5, 5) is taken as the logo's background. The pixel picked must differ
            // from that, from white and from the current colour, so the choice can be seen.
            if (c != b.Logo.pixel(5, 5) && c != clWhite && c != before) {
                spot = QPoint(x, y);
                picked = c;
                break;
            }
        }
    }
    QVERIFY(picked != clNone);

    // Clicks the found spot in the picker's Image1, then accepts or cancels.
    whenModal([&](QWidget *modal) {
        auto *picker = qobject_cast<TfrmTransparentColorDialog *>(modal);
        if (!picker) {
            modal->close();
            return;
        }
        QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("Image1")), Qt::LeftButton, {}, spot);
        picker->findChild<QPushButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
    });
    // The button starts the picker. The callback above answers it.
    control<QPushButton>("btnSelectTransparentColor")->click();

    auto *box = control<TColorComboBox>("cbAchtergrondKleur");
    if (!ok) {
        // Cancelling changes neither the stampel nor the box.
        QCOMPARE(b.Color(), before);
        QCOMPARE(b.Modified(), 0);
        QCOMPARE(box->color(), before);
        return;
    }
    QCOMPARE(b.Color(), picked);
    QCOMPARE(b.Modified(), 1);
    // The box lists the picked colour (as a custom entry unless named) and
    // shows it.
    QCOMPARE(box->color(), picked);
    // The last entry in the box holds the custom entry text.
    QCOMPARE(box->itemText(box->count() - 1), TColorComboBox::customEntryText());
}

// --- the wizard's use ------------------------------------------------------------

void TestProperties::textPanelCanBeLentAndGivenBack()
{
    TBrandmerk b;
    // Bind attaches the stampel without showing the window.
    makeWindow()->Bind(&b);
    QVERIFY(!m_window->isVisible());
    QWidget wizardPage;
    // Takes out the panel with the text controls, for a wizard page to use.
    QWidget *panel = m_window->takeTextPanel();
    QCOMPARE(panel->objectName(), QStringLiteral("pnTekst"));
    panel->setParent(&wizardPage);
    wizardPage.show();
    // The panel keeps the values bound before it was taken out.
    QCOMPARE(panel->findChild<QSpinBox *>(QStringLiteral("edtWidth"))->value(), b.Width());
    QTest::keyClicks(panel->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")), QStringLiteral("lent"));
    panel->findChild<QSpinBox *>(QStringLiteral("edtHeight"))->setValue(44);
    // Controls still write to the bound stampel while the panel lives on another page.
    QTRY_COMPARE(b.Tekst(), QStringLiteral("lent"));
    QCOMPARE(b.Height(), 44);

    // The panel goes back to TabSheet4, and the wizard page is left with no children.
    m_window->giveBackTextPanel();
    QCOMPARE(panel->parentWidget(), page("TabSheet4"));
    QVERIFY(wizardPage.findChildren<QWidget *>().isEmpty());
}

void TestProperties::applyToCopiesAndEndsClean()
{
    TBrandmerk b;
    makeWindow()->Bind(&b);
    control<QSpinBox>("edtWidth")->setValue(321);
    QTest::keyClicks(control<QPlainTextEdit>("Memo1"), QStringLiteral("applied"));
    // The text is still on its way when ApplyTo is called.
    m_window->ApplyTo(b);
    QCOMPARE(b.Tekst(), QStringLiteral("applied"));
    QCOMPARE(b.Width(), 321);
    // The pure white of a new stampel is stored as 254, 254, 254.
    QCOMPARE(b.Color(), TColor(0x00FEFEFE));
    // ApplyTo leaves the stampel unmodified.
    QCOMPARE(b.Modified(), 0);

    TBrandmerk other;
    other.SetAnchor(akLeft);
    // Copies the window's values onto another stampel: its anchors and text become those of b, and
    // Modified stays 0.
    m_window->ApplyTo(other);
    QCOMPARE(other.Anchor(), b.Anchor());
    QCOMPARE(other.Tekst(), b.Tekst());
    QCOMPARE(other.Width(), 321);
    QCOMPARE(other.Modified(), 0);
}

void TestProperties::f1OpensThePropertiesPage()
{
    // STAMPELIER_SOURCE_DIR is a string literal, so it joins the manual's path at compile time.
    THelpFile help(QStringLiteral(STAMPELIER_SOURCE_DIR "/resources/Stampelier Manual"));
    TBrandmerk b;
    makeWindow()->ShowFor(&b);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    // F1 in the properties window opens the help window.
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    QVERIFY(help.window());
    // The help browser shows the page named properties.html.
    QVERIFY(help.window()->browser()->source().path().endsWith(QStringLiteral("properties.html")));
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot.
QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
