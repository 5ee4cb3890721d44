// Field text: the renaming template's fields, their formats and fallbacks,
// literal braces, and the errors that name what is wrong.

#include "model/fieldtext.h"

#include <QTest>

namespace {

// Values with every field filled, so each field can expand. The expands test clears taken, camera
// and the size to reach the fallbacks, and readsExif compares against the camera here to see that
// nothing was written.
FieldValues sample()
{
    FieldValues values;
    values.file = QStringLiteral("IMG_0042.HEIC");
    values.name = QStringLiteral("IMG_0042");
    values.number = 7;
    // date and taken differ in every part, so each row shows which of the two a field reads;
    // {date} with no format gives 2024-03-05.
    values.date = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10));
    values.taken = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58));
    values.camera = QStringLiteral("Apple iPhone 13");
    values.width = 4032;
    values.height = 3024;
    return values;
}

} // namespace

class TestFieldText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expands_data();
    void expands();
    void refuses_data();
    void refuses();
    void readsExif();
};

void TestFieldText::expands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("known"); // the sample has taken, camera and size
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain text") << "holiday" << true << "holiday";
    QTest::newRow("name and file") << "{name}-{file}" << true << "IMG_0042-IMG_0042.HEIC";
    QTest::newRow("number") << "{n}" << true << "7";
    // The number after the colon is a zero-padded width: 7 at width 4 gives 0007, and at width 2
    // in the unicode row gives 07.
    QTest::newRow("number padded") << "{n:4}" << true << "0007";
    QTest::newRow("date, default format") << "{date}" << true << "2024-03-05";
    QTest::newRow("taken, own format") << "{taken:yyyyMMdd-HHmmss}" << true << "20231231-235958";
    QTest::newRow("camera and size") << "{camera} {width}x{height}" << true << "Apple iPhone 13 4032x3024";
    // The text after '|' is used only when the field has no value; with taken known, the format
    // alone applies and yyyy gives 2023.
    QTest::newRow("fallback not needed") << "{taken:yyyy|undated}" << true << "2023";
    QTest::newRow("fallback used") << "{taken:yyyy|undated}-{camera|unknown}" << false << "undated-unknown";
    QTest::newRow("missing, no fallback") << "a{camera}b{width}" << false << "ab";
    // A doubled brace stands for one literal brace and is not read as a field, so {{n}} gives {n}
    // while the {n} after it still gives 7.
    QTest::newRow("literal braces") << "{{n}}-{n}" << true << "{n}-7";
    QTest::newRow("empty fallback") << "{camera|}x" << false << "x";
    QTest::newRow("spaces and unicode kept") << "Été {n:2}" << true << "Été 07";
}

void TestFieldText::expands()
{
    QFETCH(QString, text);
    QFETCH(bool, known);
    QFETCH(QString, expected);
    FieldText field;
    QString error;
    QVERIFY2(field.parse(text, &error), qPrintable(error));
    FieldValues values = sample();
    // When known is false the sample loses the taken time, the camera and the size, zero standing
    // for an unknown width and height. Fields with a fallback then use it, and fields without one
    // expand to nothing.
    if (!known) {
        values.taken = QDateTime();
        values.camera.clear();
        values.width = values.height = 0;
    }
    QCOMPARE(field.expand(values), expected);
}

void TestFieldText::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Each expected error is matched as part of the message, so the wording around it may change
    // without breaking the row.
    QTest::newRow("unknown field") << "{nmae}" << "unknown field {nmae}";
    QTest::newRow("unclosed") << "a{name" << "has no closing '}'";
    // A '{' inside an open field is not taken as nesting; the field simply never finds its closing
    // brace.
    QTest::newRow("nested") << "{na{me}" << "has no closing '}'";
    QTest::newRow("stray closing brace") << "a}b" << "a '}' without its '{' at character 2";
    QTest::newRow("format where none is taken") << "{camera:x}" << "the field {camera} takes no format";
    QTest::newRow("width not a number") << "{n:four}" << "{n:four}: the width must be a whole number";
    QTest::newRow("width zero") << "{n:0}" << "the width must be a whole number from 1 to 12";
    QTest::newRow("empty format") << "{taken:}" << "{taken:}: the format is empty";
}

void TestFieldText::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    FieldText field;
    QString message;
    QVERIFY(!field.parse(text, &message));
    QVERIFY2(message.contains(error), qPrintable(message));
    // A refused text leaves no field behind: even "a{name", which names {name}, does not count as
    // using it after the failed parse.
    QVERIFY(!field.uses(QStringLiteral("name")));
}

// DateTimeOriginal wins over DateTime; the model alone when it repeats the
// maker; a block that is no EXIF leaves the values alone.
void TestFieldText::readsExif()
{
    // IFD0: Make, Model, DateTime, ExifIFD pointer; Exif IFD: DateTimeOriginal.
    QByteArray exif("II*\0\x08\0\0\0", 8);
    // Both helpers append little-endian, as the "II" header asks: u16 writes the low byte first,
    // and u32 writes its low half first.
    const auto u16 = [&](int v) { exif += char(v & 255); exif += char(v >> 8); };
    const auto u32 = [&](int v) { u16(v & 0xFFFF); u16(v >> 16); };
    const int ifd0Entries = 4;
    // IFD0 ends after the 8-byte header, the 2-byte entry count, four 12-byte entries and the
    // 4-byte next-IFD offset: 8 + 2 + 48 + 4 = 62, where the strings begin.
    const int ifd0End = 8 + 2 + 12 * ifd0Entries + 4;
    const QByteArray make("Canon\0", 6), model("Canon EOS R5\0", 13), date("2020:01:02 03:04:05\0", 20),
        original("2019:06:07 08:09:10\0", 20);
    // The strings follow one another with their ending zero counted: make at 62, model at 68 and
    // date at 81. The Exif IFD therefore starts at 101, and its one value starts at 101 + 2 + 12 +
    // 4 = 119.
    const int makeAt = ifd0End, modelAt = makeAt + int(make.size()), dateAt = modelAt + int(model.size());
    const int exifIfd = dateAt + int(date.size());
    const int originalAt = exifIfd + 2 + 12 + 4;
    u16(ifd0Entries);
    // Each entry is tag, type, count and offset. Type 2 is a zero-ended ASCII string stored at the
    // offset, and the Exif IFD pointer is one 4-byte value holding that IFD's own offset.
    u16(0x010F); u16(2); u32(int(make.size())); u32(makeAt);
    u16(0x0110); u16(2); u32(int(model.size())); u32(modelAt);
    u16(0x0132); u16(2); u32(int(date.size())); u32(dateAt);
    u16(0x8769); u16(4); u32(1); u32(exifIfd);
    u32(0);
    exif += make + model + date;
    u16(1);
    u16(0x9003); u16(2); u32(int(original.size())); u32(originalAt);
    u32(0);
    exif += original;

    FieldValues values;
    FieldText::readExif(exif, values);
    QCOMPARE(values.taken, QDateTime(QDate(2019, 6, 7), QTime(8, 9, 10)));
    QCOMPARE(values.camera, QStringLiteral("Canon EOS R5"));

    FieldValues untouched = sample();
    FieldText::readExif(QByteArray("not exif at all"), untouched);
    // The first 30 bytes end inside the second IFD0 entry, so a cut-off block must also leave the
    // values alone.
    FieldText::readExif(exif.left(30), untouched);
    QCOMPARE(untouched.camera, sample().camera);
}

QTEST_GUILESS_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
