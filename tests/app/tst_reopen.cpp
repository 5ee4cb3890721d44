#include "app/frmmain.h"
#include "desktop/editorwindow.h"
#include "desktop/explorerfixture.h"
#include "mainwindowtest.h"
#include "model/brandmerk.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "support/files.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using explorerfixture::whenModalIs;
using explorerfixture::writeTextStampel;

// Stampel > Reopen: the list of mark files opened lately, rebuilt each time
// the menu opens, kept across a restart, and opening what each entry stands
// for.
class TestReopen : public QObject, protected MainWindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void emptyListShowsLeeg();
    void orderAcrossARestart();
    void entryOpensTheFileItStandsFor_data();
    void entryOpensTheFileItStandsFor();
    void goneFileSaysSoAndLeavesTheList();

private:
    QString markFile(const QString &name) const
    {
        return m_folder->filePath(QStringLiteral("markfile/") + name + QStringLiteral(".bmk"));
    }
    // Opens the "Stampel" menu as the user does and returns what "Reopen"
    // then holds.
    QList<QAction *> reopenItems() const;
    QStringList reopenTexts() const;
    // Chooses the entry of "Reopen" that stands for `fileName`.
    void reopen(const QString &fileName);
    void closeEditors();
};

void TestReopen::init()
{
    newProgramFolder();
}

void TestReopen::cleanup()
{
    closeProgram();
}

QList<QAction *> TestReopen::reopenItems() const
{
    auto *stampelMenu = m_window->findChild<QMenu *>(QStringLiteral("Bestand1"));
    Q_EMIT stampelMenu->aboutToShow();
    return m_window->findChild<QMenu *>(QStringLiteral("Heropen1"))->actions();
}

QStringList TestReopen::reopenTexts() const
{
    QStringList texts;
    for (QAction *item : reopenItems())
        texts << item->text();
    return texts;
}

void TestReopen::reopen(const QString &fileName)
{
    for (QAction *item : reopenItems()) {
        if (item->data().toString() == fileName) {
            item->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no Reopen entry for ") + fileName));
}

void TestReopen::closeEditors()
{
    m_window->actCloseAllExecute();
    QCOMPARE(m_window->childCount(), 0);
}

void TestReopen::emptyListShowsLeeg()
{
    writeTextStampel(markFile(QStringLiteral("One")));
    makeWindow();
    QList<QAction *> items = reopenItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->text(), QStringLiteral("leeg"));
    QVERIFY(!items.first()->isEnabled());

    m_window->OpenBrandmerk(markFile(QStringLiteral("One")));
    closeEditors();
    items = reopenItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->text(), markFile(QStringLiteral("One")));
    QVERIFY(items.first()->isEnabled());
}

void TestReopen::orderAcrossARestart()
{
    QStringList opened;
    for (int i = 1; i <= 12; ++i) {
        opened.prepend(markFile(QStringLiteral("Stampel %1").arg(i)));
        writeTextStampel(opened.first(), QStringLiteral("Number %1").arg(i));
    }
    makeWindow();
    // Twelve different stampels opened one after the other, the latest last.
    for (qsizetype i = opened.size() - 1; i >= 0; --i) {
        m_window->OpenBrandmerk(opened.at(i));
        closeEditors();
    }
    QCOMPARE(reopenTexts(), opened);  // no limit while the program runs

    QVERIFY(m_window->close());
    m_window.reset();
    const IniFile ini(m_folder->filePath(QStringLiteral("stampel.ini")));
    QCOMPARE(ini.readString("brandmerkfile", "file1"), opened.first());
    QVERIFY(!ini.valueExists("brandmerkfile", "file11"));

    // The next run lists the ten latest, the most recent first.
    makeWindow();
    QCOMPARE(reopenTexts(), opened.mid(0, 10));

    // Reopening one moves it to the top.
    reopen(opened.at(6));
    QCOMPARE(m_window->childCount(), 1);
    QCOMPARE(m_window->activeBrandmerk()->FileName(), opened.at(6));
    QStringList expected = opened.mid(0, 10);
    expected.move(6, 0);
    QCOMPARE(reopenTexts(), expected);

    // Reopening the one already shown brings it to the front and leaves
    // the list as it is.
    m_window->OpenBrandmerk(opened.at(2));
    reopen(opened.at(6));
    QCOMPARE(m_window->childCount(), 2);
    QCOMPARE(m_window->activeBrandmerk()->FileName(), opened.at(6));
    expected.move(expected.indexOf(opened.at(2)), 0);
    QCOMPARE(reopenTexts(), expected);
}

void TestReopen::entryOpensTheFileItStandsFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");  // the part of the entry's text after the folder
    QTest::newRow("ampersand") << QStringLiteral("Smith & Sons") << QStringLiteral("Smith && Sons.bmk");
    QTest::newRow("leading ampersand") << QStringLiteral("&Co") << QStringLiteral("&&Co.bmk");
    QTest::newRow("two ampersands") << QStringLiteral("A & B & C") << QStringLiteral("A && B && C.bmk");
}

void TestReopen::entryOpensTheFileItStandsFor()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    writeTextStampel(markFile(name), QStringLiteral("Photo: ") + name, 420, 70);
    // A stampel whose name is the entry's with its first "&" removed, which
    // must not be the one opened.
    QString decoy = name;
    decoy.remove(decoy.indexOf(QLatin1Char('&')), 1);
    writeTextStampel(markFile(decoy), QStringLiteral("wrong one"), 200, 50);
    writeFile(m_folder->filePath(QStringLiteral("stampel.ini")),
              "[setting]\ntip=0\n[brandmerkfile]\nfile1=" + markFile(name).toUtf8() + "\n");
    makeWindow();

    const QList<QAction *> items = reopenItems();
    QCOMPARE(items.size(), 1);
    QVERIFY2(items.first()->text().endsWith(QLatin1Char('/') + shown), qPrintable(items.first()->text()));
    items.first()->trigger();
    QCOMPARE(m_window->childCount(), 1);
    QCOMPARE(m_window->activeBrandmerk()->FileName(), markFile(name));
    QCOMPARE(m_window->activeBrandmerk()->Tekst(), QStringLiteral("Photo: ") + name);
}

void TestReopen::goneFileSaysSoAndLeavesTheList()
{
    writeTextStampel(markFile(QStringLiteral("Kept")));
    writeTextStampel(markFile(QStringLiteral("Gone")));
    makeWindow();
    m_window->OpenBrandmerk(markFile(QStringLiteral("Kept")));
    m_window->OpenBrandmerk(markFile(QStringLiteral("Gone")));
    closeEditors();
    QVERIFY(QFile::remove(markFile(QStringLiteral("Gone"))));

    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool missed = false;
    whenModalIs<QMessageBox>(
        [&](QMessageBox *box) {
            text = box->text();
            icon = box->icon();
            box->accept();
        },
        &missed);
    reopen(markFile(QStringLiteral("Gone")));
    QVERIFY(!missed);
    QVERIFY2(text.contains(markFile(QStringLiteral("Gone"))), qPrintable(text));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(m_window->childCount(), 0);
    QCOMPARE(m_window->settings().HeropenList, QStringList{markFile(QStringLiteral("Kept"))});
    QCOMPARE(reopenTexts(), QStringList{markFile(QStringLiteral("Kept"))});

    // The last entry gone: the menu says the list is empty again.
    QVERIFY(QFile::remove(markFile(QStringLiteral("Kept"))));
    whenModalIs<QMessageBox>([](QMessageBox *box) { box->accept(); }, &missed);
    reopen(markFile(QStringLiteral("Kept")));
    QVERIFY(!missed);
    QCOMPARE(reopenTexts(), QStringList{"leeg"});
}

QTEST_MAIN(TestReopen)
#include "tst_reopen.moc"
