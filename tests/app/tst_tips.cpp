/*
 * Checks the start-up tip dialog: its table of 39 tips and the text lookup, the clock-seeded
 * choice of a tip, and how one dialog shows itself and keeps its startup flag. The static calls
 * tipCount, tipText and tipForSeed are tested without a window. The other tests build a
 * TShowTipDialog and hand whenModal a callback that inspects and closes the window ShowTip opens.
 * That callback finds widgets by their object names Memo1, CheckBox1 and Button1. Tip 21 takes its
 * support address from maker.ini in the program folder, so the test that writes that file deletes
 * it again afterwards.
 */
#include "app/showtipdialog.h"
#include "desktop/modaldriver.h"
#include "support/files.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

class TestTips : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tableHoldsTheQuotedTips_data();
    void tableHoldsTheQuotedTips();
    void askUsTipEndsWithSupportAddress();
    void everyTipShowsUpOverManyStarts();
    void tipsComeWithEqualChance();
    void showTipShowsOneTipModally();
    void showAtStartup_data();
    void showAtStartup();
    void dialogLooksAsDescribed();

private:
    // Program folder where maker.ini is written and removed; initTestCase requires it to be valid
    // before any test runs.
    ProgramFolder m_programFolder;
};

void TestTips::initTestCase()
{
    QVERIFY(m_programFolder.isValid());
}

void TestTips::tableHoldsTheQuotedTips_data()
{
    // Rows name tips by their one-based number, while tipText takes a zero-based index, hence
    // number - 1 below.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("1, quotes inside") << 1 << QStringLiteral(
        "When working on a text stampel using \"Shadow\" or \"Outline\", make sure the size of your stampel is large enough to show these textproperties.");
    QTest::newRow("3, copyright sign") << 3 << QStringLiteral(
        "By holding down key [Alt], and typing numpad [1] [8] [4], you get the \u00A9 copyrights symbol.");
    QTest::newRow("8, registered sign") << 8 << QStringLiteral(
        "By holding down key [Alt], and typing numpad [1] [6] [9], you get the \u00AE registered symbol.");
    QTest::newRow("19, no full stop") << 19 << QStringLiteral(
        "By selecting a new directory for saving your marked imagefiles, your original imagefiles remain untouched");
    QTest::newRow("30, spelling kept") << 30 << QStringLiteral(
        "The options \"Shaduw\" and \"Outline\" in menu \"Font\" give you the opportunity to stress your text.");
    QTest::newRow("32, ends with a blank") << 32 << QStringLiteral(
        "By holding down the [Shift] key when selecting files, and clicking the first and the last file, all files in between are selected ");
    QTest::newRow("36, percent sign") << 36 << QStringLiteral(
        "Your companylogo with transparant backgroundcolor and 50% overall transparancy makes a distinctive and professional stampel.");
    QTest::newRow("39, the last") << 39 << QStringLiteral(
        "By clicking the small example-image, you will get a full screen preview.");
}

void TestTips::tableHoldsTheQuotedTips()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    // The count is checked in every row so that a table that grows or shrinks fails at once. None
    // of these tips contains the address argument, so its value does not matter here.
    QCOMPARE(TShowTipDialog::tipCount(), 39);
    QCOMPARE(TShowTipDialog::tipText(number - 1, QStringLiteral("x@y")), text);
}

void TestTips::askUsTipEndsWithSupportAddress()
{
    const QString lead = QStringLiteral("If at any time you would have any questions, please feel free to send them to ");
    // Index 20 is tip 21: the fixed lead text, then the given address, then a full stop.
    QCOMPARE(TShowTipDialog::tipText(20, QStringLiteral("help@example.org")), lead + QStringLiteral("help@example.org."));

    // Without maker.ini the maker's own address is used; with it, the file's.
    QFile::remove(m_programFolder.filePath(QStringLiteral("maker.ini")));
    {
        // This dialog is scoped so it is destroyed before maker.ini exists. The second dialog,
        // built after the file is written, must pick up the file's address instead.
        TShowTipDialog dialog;
        QCOMPARE(dialog.supportAddress(), QStringLiteral("support@korvel-software.com"));
    }
    const QString maker = m_programFolder.filePath(QStringLiteral("maker.ini"));
    // The Support key of the [Maker] section supplies the address, which setTip(20) then puts into
    // Memo1.
    writeFile(maker, "[Maker]\nSupport=questions@photo-shop.example\n");
    TShowTipDialog dialog;
    dialog.setTip(20);
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText(),
             lead + QStringLiteral("questions@photo-shop.example."));
    // Removed so that later tests see the default address again.
    QFile::remove(maker);
}

// Each start seeds from the clock in nanoseconds; starts some seconds apart
// must between them show every tip, the last one included.
void TestTips::everyTipShowsUpOverManyStarts()
{
    // Seeds step about 7.12 seconds apart (7'123'456'789 ns), like separate launches rather than
    // consecutive clock readings.
    const quint64 firstStart = 1'765'000'000'000'000'000ULL;
    QSet<int> seen;
    int starts = 0;
    // The loop stops once all 39 tips have been seen or after 2000 starts. starts then holds how
    // many seeds that took, which must stay under 400.
    for (; starts < 2000 && seen.size() < TShowTipDialog::tipCount(); ++starts) {
        const int tip = TShowTipDialog::tipForSeed(firstStart + quint64(starts) * 7'123'456'789ULL);
        QVERIFY(tip >= 0 && tip < TShowTipDialog::tipCount());
        seen.insert(tip);
    }
    QCOMPARE(seen.size(), 39);
    QVERIFY(seen.contains(38));
    QVERIFY2(starts < 400, qPrintable(QStringLiteral("needed %1 starts").arg(starts)));
}

void TestTips::tipsComeWithEqualChance()
{
    // Consecutive clock readings, as two starts a nanosecond apart would give.
    const int perTip = 1000;
    // One counter per tip. 39 × 1000 consecutive seeds should give each tip about 1000, and every
    // count must lie strictly between 800 and 1200.
    QList<int> counts(TShowTipDialog::tipCount(), 0);
    for (int i = 0; i < perTip * TShowTipDialog::tipCount(); ++i)
        ++counts[TShowTipDialog::tipForSeed(1'765'432'100'000'000'000ULL + quint64(i))];
    for (int tip = 0; tip < counts.size(); ++tip)
        QVERIFY2(counts[tip] > perTip * 8 / 10 && counts[tip] < perTip * 12 / 10,
                 qPrintable(QStringLiteral("tip %1 came %2 times").arg(tip + 1).arg(counts[tip])));
}

void TestTips::showTipShowsOneTipModally()
{
    TShowTipDialog dialog;
    QString shown;
    bool wasModal = false;
    // Runs while ShowTip waits in its modal loop. It records whether the modal window is this
    // dialog and what Memo1 shows, then clicks OK so ShowTip can return.
    whenModal([&](QWidget *modal) {
        wasModal = modal == &dialog;
        shown = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    dialog.ShowTip();
    QVERIFY(wasModal);
    // currentTip is the index ShowTip picked; the shown text must equal tipText for that index
    // with this dialog's own address.
    QVERIFY(dialog.currentTip() >= 0);
    QCOMPARE(shown, TShowTipDialog::tipText(dialog.currentTip(), dialog.supportAddress()));
    QVERIFY(!dialog.isVisible());
}

void TestTips::showAtStartup_data()
{
    // tick clicks the checkbox before closing, escape closes with Esc instead of Return, and
    // expected is ShowAtStartup afterwards.
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("expected");
    QTest::newRow("unticked, OK") << false << false << true;
    QTest::newRow("ticked, OK") << true << false << false;
    QTest::newRow("ticked, Esc") << true << true << false;
    // Together the rows show that the checkbox alone decides the flag: Esc does not discard a
    // tick, and OK does not add one.
    QTest::newRow("unticked, Esc") << false << true << true;
}

void TestTips::showAtStartup()
{
    QFETCH(bool, tick);
    QFETCH(bool, escape);
    QFETCH(bool, expected);

    TShowTipDialog dialog;
    // A fresh dialog starts with the flag set, so each row's outcome comes only from what happens
    // in the dialog.
    QVERIFY(dialog.ShowAtStartup());
    whenModal([&](QWidget *modal) {
        if (tick)
            QTest::mouseClick(dialog.findChild<QCheckBox *>(QStringLiteral("CheckBox1")), Qt::LeftButton);
        if (escape)
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            QTest::keyClick(modal, Qt::Key_Return);  // OK is the default button
    });
    dialog.ShowTip();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.ShowAtStartup(), expected);
}

void TestTips::dialogLooksAsDescribed()
{
    TShowTipDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tip!"));
    auto *memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->focusPolicy(), Qt::NoFocus);
    // The memo's background is the tooltip colour of the dialog's palette.
    QCOMPARE(memo->palette().color(QPalette::Base), dialog.palette().color(QPalette::ToolTipBase));
    auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    QCOMPARE(check->text(), QStringLiteral("Do not show tips again"));
    QVERIFY(!check->isChecked());
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Button1"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    // A fixed dialog in the middle of the screen.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const QRect screen = dialog.screen()->geometry();
    // Centred by integer halves. For example, a 1920-wide screen and a 400-wide dialog give x =
    // 960 - 200 = 760.
    QCOMPARE(dialog.pos(), QPoint(screen.width() / 2 - dialog.width() / 2, screen.height() / 2 - dialog.height() / 2));
}

QTEST_MAIN(TestTips)
#include "tst_tips.moc"
