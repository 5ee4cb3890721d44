#include "uninstaller/uninstallsteps.h"

#include "fakeinstallation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace FakeInstallation;

class TestUninstallSteps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void removesTheInstallation_data();
    void removesTheInstallation();
    void secondRunFindsItRemovedAlready();
    void blankPathRemovesNothing();
    void unsafeProgramFolderIsPassedOver_data();
    void unsafeProgramFolderIsPassedOver();
    void rootAndHomeAreNeverCleared_data();
    void rootAndHomeAreNeverCleared();

private:
    void verifyRecordsRemoved(bool withAssociation = true);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
};

void TestUninstallSteps::init()
{
    reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(QStringLiteral("Korvel/Stampelier"));
    writeFile(m_dir->filePath(QStringLiteral("Korvel/Other program/keep.txt")));
    writeValue(QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier Pro"), "Path", "/opt/Pro/");
    writeLink(ShellFolders::desktop() + "/Holiday photos.desktop", "/usr/bin/true");
}

// Everything recorded about the installation is gone; nothing of others is.
void TestUninstallSteps::verifyRecordsRemoved(bool withAssociation)
{
    QVERIFY(!keyExists(productKey));
    QVERIFY(!keyExists(uninstallEntry));
    QVERIFY(!QFileInfo::exists(desktopLink()));
    QVERIFY(!QFileInfo::exists(group()));
    QVERIFY(!QFileInfo::exists(groupsFolder()));
    if (withAssociation)
        QVERIFY(!associationExists());
    QVERIFY(keyExists(QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier Pro")));
    QVERIFY(QFileInfo::exists(ShellFolders::desktop() + "/Holiday photos.desktop"));
}

void TestUninstallSteps::removesTheInstallation_data()
{
    QTest::addColumn<QString>("recorded"); // %1 stands for the program folder
    QTest::newRow("as the installer writes it") << QStringLiteral("%1/");
    QTest::newRow("without the final separator") << QStringLiteral("%1");
    QTest::newRow("with spaces and control characters around") << QStringLiteral(" \t%1/\r\n");
}

void TestUninstallSteps::removesTheInstallation()
{
    QFETCH(QString, recorded);
    install(m_program, recorded.arg(m_program));

    QCOMPARE(Uninstall::run(), Uninstall::Outcome::Uninstalled);

    verifyRecordsRemoved();
    QVERIFY(!QFileInfo::exists(m_program));
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("Korvel/Other program/keep.txt"))));
}

void TestUninstallSteps::secondRunFindsItRemovedAlready()
{
    install(m_program);
    QCOMPARE(Uninstall::run(), Uninstall::Outcome::Uninstalled);
    QCOMPARE(Uninstall::run(), Uninstall::Outcome::RemovedAlready);
    QCOMPARE(Uninstall::message(Uninstall::Outcome::RemovedAlready),
             QStringLiteral("Stampelier has been removed already."));
    QCOMPARE(Uninstall::message(Uninstall::Outcome::Uninstalled), QStringLiteral("Stampelier has been uninstalled"));
}

void TestUninstallSteps::blankPathRemovesNothing()
{
    install(m_program, QStringLiteral(" \t "));
    QCOMPARE(Uninstall::run(), Uninstall::Outcome::RemovedAlready);
    QVERIFY(keyExists(productKey));
    QVERIFY(keyExists(uninstallEntry));
    QVERIFY(QFileInfo::exists(desktopLink()));
    QVERIFY(QFileInfo::exists(group() + "/UnInstall.desktop"));
    QVERIFY(QFileInfo::exists(mimePackage()));
    QVERIFY(QFileInfo::exists(m_program + "/markfile/Copyright.bmk"));
}

void TestUninstallSteps::unsafeProgramFolderIsPassedOver_data()
{
    QTest::addColumn<QString>("recorded"); // %1 stands for the scratch folder
    QTest::addColumn<QString>("folder");   // what must survive, in the scratch folder
    QTest::addColumn<QString>("program");  // what "Stampelier" is in it: file, none, folder
    QTest::newRow("relative path") << "Korvel/Stampelier/" << "Korvel/Stampelier" << "file";
    QTest::newRow("folder without the program") << "%1/Photos/" << "Photos" << "none";
    QTest::newRow("program name is a folder") << "%1/Photos/" << "Photos" << "folder";
    QTest::newRow("missing folder") << "%1/Nowhere/" << "Photos" << "file";
}

void TestUninstallSteps::unsafeProgramFolderIsPassedOver()
{
    QFETCH(QString, recorded);
    QFETCH(QString, folder);
    QFETCH(QString, program);
    const QString survivor = m_dir->filePath(folder);
    install(survivor, QString(recorded).replace(QLatin1String("%1"), m_dir->path()));
    if (program != QLatin1String("file"))
        QVERIFY(QFile::remove(survivor + "/Stampelier"));
    if (program == QLatin1String("folder"))
        writeFile(survivor + "/Stampelier/inside.bmk");

    // A relative path would be taken from the current folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const Uninstall::Outcome outcome = Uninstall::run();
    QDir::setCurrent(previous);

    // Every other step has run; the folder is untouched. (The association
    // is removed only when it opens the program at the recorded path.)
    QCOMPARE(outcome, Uninstall::Outcome::Uninstalled);
    verifyRecordsRemoved(false);
    for (const QString &file : files()) {
        if (program == QLatin1String("file") || file != QLatin1String("Stampelier"))
            QVERIFY2(QFileInfo::exists(survivor + "/" + file), qPrintable(file));
    }
    if (program == QLatin1String("folder"))
        QVERIFY(QFileInfo::exists(survivor + "/Stampelier/inside.bmk"));
}

void TestUninstallSteps::rootAndHomeAreNeverCleared_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("root") << QStringLiteral("/");
    QTest::newRow("home") << QDir::homePath();
    QTest::newRow("home with separator") << QDir::homePath() + "/";
    QTest::newRow("home spelled with ..") << QDir::homePath() + "/.config/..";
}

void TestUninstallSteps::rootAndHomeAreNeverCleared()
{
    QFETCH(QString, folder);
    // Checked on the guard alone: a broken guard must not get to clear these.
    if (folder != QLatin1String("/")) {
        writeFile(QDir::homePath() + "/Stampelier");
        QVERIFY(QDir().mkpath(QDir::homePath() + "/.config"));
    }
    QVERIFY(!Uninstall::canClearProgramFolder(folder));
    QFile::remove(QDir::homePath() + "/Stampelier");

    install(m_program);
    QVERIFY(Uninstall::canClearProgramFolder(m_program));
    QVERIFY(Uninstall::canClearProgramFolder(m_program + "/"));
}

QTEST_GUILESS_MAIN(TestUninstallSteps)
#include "tst_uninstallsteps.moc"
