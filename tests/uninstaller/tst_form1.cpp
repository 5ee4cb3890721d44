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

struct Seen {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers the next message box with its default button and notes what it said.
void answerNextMessage(Seen *seen)
{
    QTimer::singleShot(0, [seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextMessage(seen);
            return;
        }
        seen->text = box->text();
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
    QTemporaryDir m_dir;
};

void TestForm1::init()
{
    reset();
    QDir(m_dir.filePath("Stampelier")).removeRecursively();
}

void TestForm1::showsItsTexts()
{
    TForm1 form;
    form.show();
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
    QVERIFY(form.cancelButton()->isDefault());
    QVERIFY(!form.startButton()->isDefault());

    // The picture on the left, the explanation and the buttons on the right.
    auto *picture = form.findChild<QLabel *>("imgPicture");
    QVERIFY(picture && !picture->pixmap().isNull());
    QVERIFY(picture->geometry().right() < frame->geometry().left());
    QVERIFY(frame->geometry().bottom() < form.startButton()->geometry().top());
    QVERIFY(form.startButton()->geometry().right() < form.cancelButton()->geometry().left());

    // Fixed size.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(explanation->heightForWidth(explanation->width()) <= explanation->height());
}

void TestForm1::enterCancels()
{
    install(m_dir.filePath("Stampelier"));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(keyExists(productKey));
    QVERIFY(QFileInfo::exists(m_dir.filePath("Stampelier/markfile/Copyright.bmk")));
}

void TestForm1::uninstallTellsTheOutcome_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("message");
    QTest::newRow("installed") << true << "Stampelier has been uninstalled";
    QTest::newRow("nothing installed") << false << "Stampelier has been removed already.";
}

void TestForm1::uninstallTellsTheOutcome()
{
    QFETCH(bool, installed);
    QFETCH(QString, message);
    if (installed)
        install(m_dir.filePath("Stampelier"));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Seen seen;
    answerNextMessage(&seen);
    QTest::mouseClick(form.startButton(), Qt::LeftButton);

    QCOMPARE(seen.text, message);
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(!form.isVisible());
    QVERIFY(!keyExists(productKey));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("Stampelier")));
    QVERIFY(!QFileInfo::exists(desktopLink()));
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
