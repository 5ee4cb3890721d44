/*
 * Tests TColorComboBox on its own. Every colour set into the box must read back exactly, with the
 * text the box shows for it. A colour the box already lists selects that entry, and any other
 * colour adds one custom entry just before the last entry, "Overige kleuren...", which opens a
 * QColorDialog. A test answers that dialog through a whenModal handler that it installs before the
 * key click that opens it. Setting a colour in code never emits colorChosen; only a chooser that
 * is accepted does, once, with the colour it gave.
 */
#include "desktop/modaldriver.h"
#include "editor/colorcombobox.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>

// The colour boxes: colours come back exactly as handed in, and the last
// entry opens Qt's colour chooser.
class TestColorComboBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void coloursComeBackExactly_data();
    void coloursComeBackExactly();
    void chooserAddsTheColourItGives();
    void cancelledChooserLeavesTheColour();
};

// Each row gives the colour handed in, the text the box must then show, and whether the box
// already lists it. Pure white is listed, but 0xFEFEFE is not, so it gets a custom entry described
// by its components.
void TestColorComboBox::coloursComeBackExactly_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("named");

    QTest::newRow("named: silver") << TColor(0xC0C0C0) << "Silver" << true;
    QTest::newRow("named: white") << clWhite << "White" << true;
    QTest::newRow("stored white") << TColor(0xFEFEFE) << "Red 254, green 254, blue 254" << false;
    QTest::newRow("window text") << clWindowText << "Window text" << false;
    // The high byte is a flag that must survive the round trip, while the text still reads red 32
    // (0x20) and blue 200 (0xC8) from the low bytes.
    QTest::newRow("picked, with flag") << TColor(0x02C80000 | 0x20) << "Red 32, green 0, blue 200" << false;
}

void TestColorComboBox::coloursComeBackExactly()
{
    QFETCH(TColor, color);
    QFETCH(QString, text);
    QFETCH(bool, named);

    TColorComboBox box;
    const int entries = box.count();
    QCOMPARE(box.itemText(entries - 1), QStringLiteral("Overige kleuren..."));
    // This is checked before setColor, so it tells whether the colour was listed when the box was
    // built.
    QCOMPARE(box.contains(color), named);
    QSignalSpy chosen(&box, &TColorComboBox::colorChosen);
    box.setColor(color);
    QCOMPARE(box.color(), color);
    QCOMPARE(box.currentText(), text);
    // Setting it again adds nothing; a custom colour stands just before the
    // chooser's entry.
    box.setColor(color);
    // A colour that is not listed grows the list by exactly one, even after it is set twice.
    QCOMPARE(box.count(), named ? entries : entries + 1);
    if (!named)
        QCOMPARE(box.currentIndex(), box.count() - 2);
    QCOMPARE(chosen.count(), 0);
}

void TestColorComboBox::chooserAddsTheColourItGives()
{
    TColorComboBox box;
    box.setColor(clWhite);
    QSignalSpy chosen(&box, &TColorComboBox::colorChosen);
    QColor offered;
    whenModal([&](QWidget *modal) {
        auto *chooser = qobject_cast<QColorDialog *>(modal);
        QVERIFY(chooser);
        offered = chooser->currentColor();
        chooser->setCurrentColor(QColor(10, 20, 30));
        chooser->accept();
    });
    // Down from the last named colour reaches the chooser's entry.
    QTest::keyClick(&box, Qt::Key_Down);
    // The chooser opens on the box's current colour, white here.
    QCOMPARE(offered, QColor(Qt::white));
    QCOMPARE(box.color(), rgbColor(10, 20, 30));
    // The accepted colour is not listed, so it becomes the custom entry before the chooser's
    // entry.
    QCOMPARE(box.currentIndex(), box.count() - 2);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).value<TColor>(), rgbColor(10, 20, 30));
}

void TestColorComboBox::cancelledChooserLeavesTheColour()
{
    TColorComboBox box;
    box.setColor(0x800080);
    // The count is taken after the first colour is set, so the cancelled chooser must add nothing
    // beyond it.
    const int entries = box.count();
    QSignalSpy chosen(&box, &TColorComboBox::colorChosen);
    whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    box.setColor(clWhite);
    QTest::keyClick(&box, Qt::Key_Down);
    // A rejected chooser leaves the earlier colour selected, text and all.
    QCOMPARE(box.color(), clWhite);
    QCOMPARE(box.currentText(), QStringLiteral("White"));
    QCOMPARE(box.count(), entries);
    QCOMPARE(chosen.count(), 0);
}

QTEST_MAIN(TestColorComboBox)
#include "tst_colorcombobox.moc"
