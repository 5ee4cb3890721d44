/*
 * Checks the lock prompt's texts, its accessible names and its preset choice, then answers
 * Execute() from the keyboard. whenModalIs is armed before Execute() blocks. Once the box is modal
 * and active, it sends the row's keys to whichever widget has focus. Execute()'s result and
 * OpenAnyway() are then compared with the table.
 */
#include "desktop/frmbrandmerklock.h"
#include "explorerfixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace explorerfixture;

// The lock prompt as a keyboard user answers it.
class TestBrandmerkLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void texts();
    void answers_data();
    void answers();
};

void TestBrandmerkLock::texts()
{
    TfrmBrandmerkLock lock;
    QCOMPARE(lock.windowTitle(), QStringLiteral("Melding"));
    QStringList texts;
    // Empty labels are skipped. The expected list is compared in order, so the labels must come
    // before the buttons in the order findChildren returns them.
    for (const QLabel *label : lock.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    for (const QAbstractButton *button : lock.findChildren<QAbstractButton *>()) {
        texts << button->text();
        // Each button's accessible name must equal its visible text.
        QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<QAbstractButton *>(button))->text(QAccessible::Name),
                 button->text());
    }
    QCOMPARE(texts, (QStringList{"The stampel you selected for opening has been modified and last changes have not "
                                 "yet been saved.",
                                 "What would you like to do:", "Do not open selected stampel",
                                 "Open stampel and discard latest changes", "OK", "Cancel"}));
    // "Do not open" is the preset, so OpenAnyway() is false before any answer.
    QVERIFY(lock.findChild<QRadioButton *>(QStringLiteral("rbDoNotOpen"))->isChecked());
    QVERIFY(!lock.OpenAnyway());
}

void TestBrandmerkLock::answers_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("executed");
    QTest::addColumn<bool>("openAnyway");
    QTest::newRow("Enter: OK, do not open") << QList<int>{Qt::Key_Return} << true << false;
    QTest::newRow("Down, Enter: OK, open anyway") << QList<int>{Qt::Key_Down, Qt::Key_Return} << true << true;
    QTest::newRow("Down, Up, Enter") << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << true << false;
    // Esc cancels, so Execute() is false, yet OpenAnyway() still reports the choice that Down made
    // before cancelling.
    QTest::newRow("Down, Esc: cancelled") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << false << true;
}

void TestBrandmerkLock::answers()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, executed);
    QFETCH(bool, openAnyway);
    TfrmBrandmerkLock lock;
    bool missed = false;
    whenModalIs<TfrmBrandmerkLock>(
        [&](TfrmBrandmerkLock *shown) {
            // On a busy machine the box can be modal before it is active;
            // until then no control has the focus and the keys go astray.
            QVERIFY(QTest::qWaitForWindowActive(shown));
            for (int key : keys)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key(key));
        },
        &missed);
    // Execute() blocks in the box's own loop; the queued timer answers it from there.
    QCOMPARE(lock.Execute(), executed);
    QVERIFY(!missed);
    QCOMPARE(lock.OpenAnyway(), openAnyway);
}

QTEST_MAIN(TestBrandmerkLock)
#include "tst_brandmerklock.moc"
