/*
 * Tests the TForm1 uninstall dialog against fake installations in a scratch home. It checks the
 * dialog's texts, layout and fixed size, that Return cancels without touching the installation,
 * and which message box each uninstall outcome shows. A timer-driven helper reads and answers the
 * modal box opened by the Uninstall click, so the test can compare the box's text, icon and
 * buttons once the click returns. Before each test, init points the home at a scratch folder,
 * calls reset and deletes the program folder.
 */
#include "uninstaller/uuninstall.h"

#include "fakeinstallation.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace FakeInstallation;

namespace {

// What answerNextMessage copied from the box; the button texts are kept in the order the box lists
// them.
struct Seen {
    QString text;
    QString informative;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers the next message box with its default button and notes what it said.
void answerNextMessage(Seen *seen)
{
    // A zero timeout fires once events are processed, which happens inside the modal box's own
    // loop. If no modal widget is active yet, the helper schedules itself again, so it keeps
    // polling until a box appears.
    QTimer::singleShot(0, [seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextMessage(seen);
            return;
        }
        seen->text = box->text();
        seen->informative = box->informativeText();
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seen->buttons << button->text();
        box->defaultButton()->click();
    });
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void showsItsTexts();
    void enterCancels();
    void uninstallTellsTheOutcome_data();
    void uninstallTellsTheOutcome();

private:
    // One temporary folder serves the whole test object; it holds the scratch home and the
    // Stampelier program folder that init clears.
    QTemporaryDir m_dir;
};

void TestForm1::init()
{
    // The refused case records the home as the program folder: a scratch one.
    useHome(m_dir.filePath("home"));
    reset();
    // Removes any program folder an earlier test installed.
    QDir(m_dir.filePath("Stampelier")).removeRecursively();
}

void TestForm1::showsItsTexts()
{
    TForm1 form;
    form.show();
    // The geometry comparisons below need the form shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Uninstall Stampelier"));
    auto *explanation = form.findChild<QLabel *>("lblExplanation");
    QVERIFY(explanation);
    QCOMPARE(explanation->text(), QStringLiteral("Click 'uninstall' to remove Stampelier software and delete saved "
                                                 "stampels. Click 'cancel' to cancel uninstalling"));
    auto *frame = form.findChild<QGroupBox *>("gbxExplanation");
    QVERIFY(frame && frame->title().isEmpty());
    QVERIFY(frame->isAncestorOf(explanation));
    QCOMPARE(form.startButton()->text(), QStringLiteral("Uninstall"));
    QCOMPARE(form.cancelButton()->text(), QStringLiteral("Cancel"));
    // Cancel is the default button, which is why Return cancels in enterCancels.
    QVERIFY(form.cancelButton()->isDefault());
    QVERIFY(!form.startButton()->isDefault());

    // The picture on the left, the explanation and the buttons on the right.
    auto *picture = form.findChild<QLabel *>("imgPicture");
    QVERIFY(picture && !picture->pixmap().isNull());
    // Strict comparisons: the widgets do not overlap, with the picture left of the frame, the
    // frame above the buttons, and Uninstall left of Cancel.
    QVERIFY(picture->geometry().right() < frame->geometry().left());
    QVERIFY(frame->geometry().bottom() < form.startButton()->geometry().top());
    QVERIFY(form.startButton()->geometry().right() < form.cancelButton()->geometry().left());

    // Fixed size.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    // The label's wrapped text fits its height at its current width, so no line is cut off.
    QVERIFY(explanation->heightForWidth(explanation->width()) <= explanation->height());
}

void TestForm1::enterCancels()
{
    install(m_dir.filePath("Stampelier"));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Return goes to the default button, Cancel: the dialog is rejected, and the registry key and
    // the files stay.
    QTest::keyClick(&form, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(keyExists(productKey));
    QVERIFY(QFileInfo::exists(m_dir.filePath("Stampelier/markfile/Copyright.bmk")));
}

void TestForm1::uninstallTellsTheOutcome_data()
{
    QTest::addColumn<QString>("installation"); // "none", "complete", "with notes" or "home recorded"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");      // part of the box's informative text
    // The icon is kept as an int and compared as an int.
    QTest::addColumn<int>("icon");
    QTest::newRow("installed") << "complete" << "Stampelier has been uninstalled" << "" << int(QMessageBox::Information);
    QTest::newRow("nothing installed") << "none" << "Stampelier has been removed already." << ""
                                       << int(QMessageBox::Information);
    QTest::newRow("files of the user's stay") << "with notes" << "Stampelier has been uninstalled" << "notes.txt"
                                              << int(QMessageBox::Information);
    QTest::newRow("refused") << "home recorded" << "Stampelier has not been uninstalled: nothing was removed."
                             << "your home folder" << int(QMessageBox::Critical);
}

void TestForm1::uninstallTellsTheOutcome()
{
    QFETCH(QString, installation);
    QFETCH(QString, message);
    QFETCH(QString, details);
    QFETCH(int, icon);
    const QString program = m_dir.filePath("Stampelier");
    if (installation != QLatin1String("none"))
        install(program, installation == QLatin1String("home recorded") ? QDir::homePath() + "/" : QString());
    if (installation == QLatin1String("with notes"))
        writeFile(program + "/notes.txt");
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Seen seen;
    // Armed before the click, because the click returns only after the box it opens has been
    // closed.
    answerNextMessage(&seen);
    QTest::mouseClick(form.startButton(), Qt::LeftButton);

    QCOMPARE(seen.text, message);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    // An empty details string matches any informative text.
    QVERIFY2(seen.informative.contains(details), qPrintable(seen.informative));
    QVERIFY(!form.isVisible());
    const bool refused = installation == QLatin1String("home recorded");
    // Only the refused case keeps the registry key, the sample stampel and the desktop link.
    QCOMPARE(keyExists(productKey), refused);
    QCOMPARE(QFileInfo::exists(program + "/markfile/Copyright.bmk"), refused);
    QCOMPARE(QFileInfo::exists(desktopLink()), refused);
    QCOMPARE(QFileInfo::exists(program + "/notes.txt"), installation == QLatin1String("with notes"));
}

// QTEST_MAIN creates a QApplication, which the dialog and message boxes need.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
