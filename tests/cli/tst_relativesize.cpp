/*
 * Runs the built stampel tool on a plain 300 × 200 block stampel and a 1200 × 800 photo, both made
 * once in a temporary folder by initTestCase, and checks the size at which a render over that
 * photo comes out for each --size and --size-of pair. Every listed wrong value is run through both
 * render and burn, and each run must end with status 2 and its message on standard error.
 */
#include "model/brandmerk.h"
#include "model/codecs/codecs.h"
#include "support/cli.h"
#include "support/pixels.h"

#include <QTemporaryDir>
#include <QTest>

// `--size P --size-of SIDE` end to end: `stampel render --background` shows
// the stampel at the size it has on that photo, and wrong values are usage
// errors.

class TestRelativeSizeCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void renderOnPhotoHasItsSizeThere_data();
    void renderOnPhotoHasItsSizeThere();
    void wrongSizeIsAUsageError_data();
    void wrongSizeIsAUsageError();

private:
    QTemporaryDir m_dir;
    QString m_mark, m_photo;
};

void TestRelativeSizeCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A 300 × 200 block of one colour, no text: its size shows in the output.
    TBrandmerk stampel;
    stampel.SetWidth(300);
    stampel.SetHeight(200);
    // Opaque and in one colour, so every pixel of a correct rendering counts as this colour, and
    // the count below checks fill as well as size.
    stampel.SetColor(0x000000DC);
    stampel.SetTransparent(false);
    m_mark = m_dir.filePath(QStringLiteral("block.bmk"));
    stampel.SaveToFile(m_mark);
    m_photo = m_dir.filePath(QStringLiteral("photo.png"));
    // Only its dimensions matter here: the shorter side is 800 and the longer side is 1200.
    Png::writeFile(TSBitmap(1200, 800), m_photo);
}

void TestRelativeSizeCli::renderOnPhotoHasItsSizeThere_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("as designed") << QStringList() << QSize(300, 200);
    // The default side is the shorter one: 10 % of 800 is 80, which the stampel's width takes. Its
    // height follows in proportion: 200 × 80 / 300 = 53.3, kept as 53.
    QTest::newRow("10 % of the shorter side") << QStringList{QStringLiteral("--size"), QStringLiteral("10")}
                                              << QSize(80, 53);
    // 12.5 % of 1200 is 150, and 200 × 150 / 300 gives 100.
    QTest::newRow("12.5 % of the longer side")
        << QStringList{QStringLiteral("--size"), QStringLiteral("12.5"), QStringLiteral("--size-of"),
                       QStringLiteral("long")}
        << QSize(150, 100);
    // The forms with = are accepted too; 50 % of the 1200-pixel width is 600.
    QTest::newRow("50 % of the width") << QStringList{QStringLiteral("--size=50"), QStringLiteral("--size-of=width")}
                                       << QSize(600, 400);
}

void TestRelativeSizeCli::renderOnPhotoHasItsSizeThere()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, expected);
    const QString out = m_dir.filePath(QStringLiteral("out.bmp"));
    const CliRun run = runStampel(QStringList{QStringLiteral("render"), m_mark, QStringLiteral("-o"), out,
                                              QStringLiteral("--background"), m_photo}
                                  + options);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    TSBitmap written;
    Bmp::readFile(out, written);
    QCOMPARE(QSize(written.width(), written.height()), expected);
    // Every written pixel must be the block's colour, so the stampel is drawn in full and nothing
    // of the photo shows through.
    QCOMPARE(countPixels(written, 0x000000DC), expected.width() * expected.height());
}

void TestRelativeSizeCli::wrongSizeIsAUsageError_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    // 0.5 falls below 1 and 5.125 has three decimals; each is refused with the same message.
    QTest::newRow("below 1") << QStringList{QStringLiteral("--size"), QStringLiteral("0.5")}
                             << QStringLiteral("--size wants a percentage");
    QTest::newRow("three decimals") << QStringList{QStringLiteral("--size"), QStringLiteral("5.125")}
                                    << QStringLiteral("--size wants a percentage");
    QTest::newRow("unknown side") << QStringList{QStringLiteral("--size"), QStringLiteral("5"),
                                                 QStringLiteral("--size-of"), QStringLiteral("height")}
                                  << QStringLiteral("--size-of wants short, long or width");
    QTest::newRow("side alone") << QStringList{QStringLiteral("--size-of"), QStringLiteral("long")}
                                << QStringLiteral("--size-of needs --size");
}

void TestRelativeSizeCli::wrongSizeIsAUsageError()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    // The same options are checked on both commands. Burn gets a valid mark, destination and
    // photo, so that only the size options can be at fault.
    for (const QString &command : {QStringLiteral("render"), QStringLiteral("burn")}) {
        const QStringList arguments = command == QLatin1String("render")
            ? QStringList{command, m_mark, QStringLiteral("-o"), m_dir.filePath(QStringLiteral("x.png"))}
            : QStringList{command, QStringLiteral("--mark"), m_mark, QStringLiteral("--dest"), m_dir.path(), m_photo};
        const CliRun run = runStampel(arguments + options);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
}

QTEST_GUILESS_MAIN(TestRelativeSizeCli)
#include "tst_relativesize.moc"
