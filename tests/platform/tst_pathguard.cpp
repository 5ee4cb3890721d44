// Resolving paths and finding links on the way, as the installer and the
// uninstaller check what they write and remove. The scratch folder holds
//   real/sub/file, link -> real, dangling -> missing, real/back -> ..
// and every path below is relative to it.

#include "platform/pathguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The scratch tree is built once in initTestCase and shared by every case, so each row reads the
// same links and folders.
class TestPathGuard : public QObject
{
    Q_OBJECT

private:
    // Joins a relative path onto the canonical root; an empty path gives the root itself, with no
    // trailing slash, so at("") names the scratch folder.
    QString at(const QString &relative) const
    {
        return relative.isEmpty() ? m_root : m_root + u'/' + relative;
    }

    QTemporaryDir m_scratch;
    QString m_root;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        // Canonical, so expected paths compare equal to fully resolved results even if the
        // temporary folder's own path passes through a link.
        m_root = QDir(m_scratch.path()).canonicalPath();
        QVERIFY(QDir().mkpath(at("real/sub")));
        QFile file(at("real/sub/file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(at("real"), at("link")));
        // The target is never made, so dangling stays a broken link for both the resolve and the
        // firstLink rows.
        QVERIFY(QFile::link(at("missing"), at("dangling")));
        // real/back points at the root, so real/back/real/sub climbs back up through a link and
        // lands on real/sub again.
        QVERIFY(QFile::link(at(""), at("real/back")));
    }

    void resolved_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");     // what resolved() gives
        QTest::addColumn<QString>("leavingLast");  // what resolvedLeavingLast() gives
        QTest::newRow("plain") << "real/sub/file" << "real/sub/file" << "real/sub/file";
        QTest::newRow("missing tail") << "real/new/deeper" << "real/new/deeper" << "real/new/deeper";
        QTest::newRow("through a link") << "link/sub/file" << "real/sub/file" << "real/sub/file";
        // Only the last part sets the two apart: resolved follows the final link to real, while
        // resolvedLeavingLast keeps link by name.
        QTest::newRow("a link at the end") << "link" << "real" << "link";
        QTest::newRow("missing below a link") << "link/new" << "real/new" << "real/new";
        // A link whose target is missing resolves to itself in both forms.
        QTest::newRow("a dangling link at the end") << "dangling" << "dangling" << "dangling";
        QTest::newRow("a link back up") << "real/back/real/sub" << "real/sub" << "real/sub";
        QTest::newRow("dot parts") << "real/./sub/../sub/file" << "real/sub/file" << "real/sub/file";
    }

    void resolved()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QFETCH(QString, leavingLast);
        QCOMPARE(PathGuard::resolved(at(path)), at(resolved));
        QCOMPARE(PathGuard::resolvedLeavingLast(at(path)), at(leavingLast));
        QCOMPARE(PathGuard::resolved(path), QString()); // relative: no answer
    }

    void firstLink_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("link"); // "" for none
        // An empty root means the scratch folder; the expected link is likewise empty for none.
        QTest::newRow("none") << "" << "real/sub/file" << "";
        QTest::newRow("a link on the way") << "" << "link/sub/file" << "link";
        QTest::newRow("the path itself") << "" << "link" << "link";
        QTest::newRow("a dangling link") << "" << "dangling/x" << "dangling";
        // A link that is the root itself is not reported; only links below the root count.
        QTest::newRow("the root itself does not count") << "link" << "link/sub/file" << "";
        QTest::newRow("below a missing level") << "" << "real/new/deeper" << "";
        // A path that is not below the root reports no link, though link is one.
        QTest::newRow("outside the root") << "real" << "link/sub" << "";
    }

    void firstLink()
    {
        QFETCH(QString, root);
        QFETCH(QString, path);
        QFETCH(QString, link);
        QCOMPARE(PathGuard::firstLink(at(root), at(path)), link.isEmpty() ? QString() : at(link));
    }

    void missingLevels()
    {
        // Missing folders come from the highest down: real exists, so real/a comes first and
        // real/a/b last; a path that fully exists gives an empty list.
        QCOMPARE(PathGuard::missingLevels(at("real/a/b")), (QStringList{at("real/a"), at("real/a/b")}));
        QCOMPARE(PathGuard::missingLevels(at("real/sub")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPathGuard)
#include "tst_pathguard.moc"
