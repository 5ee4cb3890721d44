// The burn's fuzz targets, replayed on every test run over the inputs they
// start from and the ones they once failed on: a stampel placed anywhere
// changes only the pixels it covers (fuzz_placement), a fuzzed stampel
// burns into small photos as the preview shows it (fuzz_burn), and a damaged
// JPEG's blocks are edited or refused without a crash (fuzz_jpegblocks). The targets
// check themselves and abort on a failure. A missing folder fails the test
// rather than leaving a replay of nothing.

#define LLVMFuzzerInitialize placementInitialize
#define LLVMFuzzerTestOneInput placementOneInput
#include "fuzz/fuzz_placement.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput

#define LLVMFuzzerInitialize burnInitialize
#define LLVMFuzzerTestOneInput burnOneInput
#include "fuzz/fuzz_burn.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput

#define LLVMFuzzerTestOneInput jpegBlocksOneInput
#include "fuzz/fuzz_jpegblocks.cpp"
#undef LLVMFuzzerTestOneInput

#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

QString dataFolder(const char *relative)
{
    return QStringLiteral(STAMPELIER_TEST_DATA "/") + QLatin1String(relative);
}

struct Target
{
    const char *name;
    int (*run)(const std::uint8_t *, std::size_t);
    const char *seeds;
    const char *findings;
};

const Target kTargets[] = {
    {"placement", placementOneInput, "fuzz-seeds/placement", "fuzz/placement"},
    {"burn", burnOneInput, "fuzz-seeds/markfile", "fuzz/burn"},
    {"jpegblocks", jpegBlocksOneInput, "fuzz-seeds/jpeg", "fuzz/jpegblocks"},
};

} // namespace

class TestFuzzReplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void foldersExist_data();
    void foldersExist();
    void replay_data();
    void replay();
};

void TestFuzzReplay::initTestCase()
{
    int argc = 0;
    char **argv = nullptr;
    placementInitialize(&argc, &argv);
    burnInitialize(&argc, &argv);
}

void TestFuzzReplay::foldersExist_data()
{
    QTest::addColumn<QString>("seeds");
    QTest::addColumn<QString>("findings");
    for (const Target &target : kTargets)
        QTest::newRow(target.name) << dataFolder(target.seeds) << dataFolder(target.findings);
}

void TestFuzzReplay::foldersExist()
{
    QFETCH(QString, seeds);
    QFETCH(QString, findings);
    QVERIFY2(!QDir(seeds).entryList(QDir::Files).isEmpty(), qPrintable(seeds + QStringLiteral(" holds no seeds")));
    // Kept even while it holds no finding (by a hidden .keep file), so
    // that a finding saved there is replayed.
    QVERIFY2(QFileInfo(findings).isDir(), qPrintable(findings + QStringLiteral(" is missing")));
}

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    for (int t = 0; t < int(std::size(kTargets)); ++t)
        for (const char *folder : {kTargets[t].seeds, kTargets[t].findings}) {
            const QDir dir(dataFolder(folder));
            for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
                QTest::addRow("%s %s", kTargets[t].name, qPrintable(file)) << t << dir.filePath(file);
        }
}

void TestFuzzReplay::replay()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    const QByteArray input = readAll(path);
    QVERIFY(!input.isEmpty());
    QCOMPARE(kTargets[target].run(reinterpret_cast<const std::uint8_t *>(input.constData()), size_t(input.size())), 0);
}

QTEST_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
