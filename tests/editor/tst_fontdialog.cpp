/*
 * Tests TfrmFontDialog through its child widgets, found by object name. The tests cover its
 * defaults, which controls each tick enables, and how white is handed on as kNearWhite for the
 * text and fill but not for the shadow. They also cover how DialogFont is built from the
 * checkboxes, what Execute returns for each way the dialog ends, face substitution in the list,
 * and the sample image. Each modal run is driven by a whenModal handler installed before Execute,
 * which reads and sets the controls and then ends the dialog. initTestCase loads a face without
 * outlines that several tests share.
 */
#include "desktop/modaldriver.h"
#include "editor/colorcombobox.h"
#include "editor/frmfontdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// The font dialog: what it enables, what it hands back, how it ends, and
// its sample.
class TestFontDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void createdWithItsDefaults();
    void outlineNeedsAFaceWithOutlines();
    void fillColorFollowsTheOutline_data();
    void fillColorFollowsTheOutline();
    void shadowControlsFollowTheShadow();
    void whiteIsHandedOnAsNearWhite_data();
    void whiteIsHandedOnAsNearWhite();
    void dialogFontIsBuiltFromTheControls();
    void executeShowsTheFontAndTellsHowItEnded_data();
    void executeShowsTheFontAndTellsHowItEnded();
    void faceNotInstalledShowsWhatIsDrawn();
    void sampleFollowsTheControls();

private:
    // QObject::findChild returns null when no child has the name, so a renamed widget makes the
    // calling test crash at the dereference.
    template <class T>
    static T *control(QWidget *dialog, const char *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    // Selects by the exact text listed. A failing QVERIFY returns only from this helper, so the
    // calling test goes on.
    static void chooseFace(QWidget *dialog, const QString &face)
    {
        auto *faces = control<QFontComboBox>(dialog, "JvFontComboBox1");
        const int index = faces->findText(face);
        QVERIFY2(index >= 0, qPrintable(face));
        faces->setCurrentIndex(index);
    }
    static int countColor(const QImage &image, QColor color);

    // The family name of the face without outlines, filled in by initTestCase.
    QString m_bitmapFace;
};

void TestFontDialog::initTestCase()
{
    // A face without outlines, as an installed bitmap font would be.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(STAMPELIER_TEST_DATA "/fonts/bitmap-face.bdf"));
    // addApplicationFont returns -1 when the file cannot be loaded.
    QVERIFY(id >= 0);
    m_bitmapFace = QFontDatabase::applicationFontFamilies(id).value(0);
    // The outline tests need a face that truly lacks outlines, and this confirms it.
    QVERIFY(!QFontDatabase::isSmoothlyScalable(m_bitmapFace));
}

// Counts only exact matches, so anti-aliased edge pixels never count.
int TestFontDialog::countColor(const QImage &image, QColor color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    }
    return count;
}

void TestFontDialog::createdWithItsDefaults()
{
    TfrmFontDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Font"));
    QCOMPARE(dialog.Outline(), false);
    QCOMPARE(dialog.Shadow(), false);
    QCOMPARE(dialog.ShadowColor(), TColor(0x00C0C0C0));
    QCOMPARE(dialog.ShadowDepth(), 2);
    // The fill starts white, handed on as the near-white.
    QCOMPARE(dialog.OutlineColor(), TfrmFontDialog::kNearWhite);
    // "Arial" is drawn in its metric twin, and the list says so.
    QCOMPARE(control<QFontComboBox>(&dialog, "JvFontComboBox1")->currentText(), QStringLiteral("Liberation Sans"));
    // DialogFont keeps the stored name even though the list shows the face that is drawn.
    QCOMPARE(dialog.DialogFont().name, QStringLiteral("Arial"));
    // The shadow is off by default, so its depth control starts disabled.
    QVERIFY(!control<QSpinBox>(&dialog, "seShadowDepth")->isEnabled());
}

void TestFontDialog::outlineNeedsAFaceWithOutlines()
{
    TfrmFontDialog dialog;
    auto *outline = control<QCheckBox>(&dialog, "cbOutline");
    dialog.SetOutline(true);
    QVERIFY(outline->isEnabled());
    QCOMPARE(dialog.Outline(), true);

    chooseFace(&dialog, m_bitmapFace);
    QVERIFY(!outline->isEnabled());
    // Disabling the box keeps its tick, yet Outline() reports false while the face has no
    // outlines; an outlined face makes it true again.
    QVERIFY(outline->isChecked());
    QCOMPARE(dialog.Outline(), false);

    chooseFace(&dialog, QStringLiteral("DejaVu Serif"));
    QVERIFY(outline->isEnabled());
    QCOMPARE(dialog.Outline(), true);

    // Opened on a face without outlines, the box comes up unticked.
    TSFont bitmap;
    bitmap.name = m_bitmapFace;
    dialog.SetDialogFont(bitmap);
    bool shown = false;
    whenModal([&](QWidget *modal) {
        shown = true;
        QVERIFY(!outline->isEnabled());
        QVERIFY(!outline->isChecked());
        // Closing the window ends Execute.
        modal->close();
    });
    dialog.Execute();
    QVERIFY(shown);
    QCOMPARE(dialog.Outline(), false);
}

void TestFontDialog::fillColorFollowsTheOutline_data()
{
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("fillEnabled");
    QTest::addColumn<bool>("colorEnabled");
    QTest::addColumn<bool>("result");

    // Columns: outline, transparent asked, fill box enabled, colour box enabled, and
    // OutlineTransparent as read back. In a hollow outline the fill box stays enabled but
    // unticked, and the colour box is disabled.
    QTest::newRow("outline, hollow") << true << true << true << false << true;
    QTest::newRow("outline, filled") << true << false << true << true << false;
    // Without the outline the letters are filled, whatever the box shows.
    QTest::newRow("no outline, hollow asked") << false << true << false << false << false;
    QTest::newRow("no outline, filled asked") << false << false << false << false << false;
}

void TestFontDialog::fillColorFollowsTheOutline()
{
    QFETCH(bool, outline);
    QFETCH(bool, transparent);
    QFETCH(bool, fillEnabled);
    QFETCH(bool, colorEnabled);
    QFETCH(bool, result);

    // In the order the properties window hands the values in.
    TfrmFontDialog dialog;
    dialog.SetOutline(outline);
    dialog.SetOutlineTransparent(transparent);
    QCOMPARE(control<QCheckBox>(&dialog, "cbFillColor")->isEnabled(), fillEnabled);
    // The fill box shows the requested fill even while it is disabled.
    QCOMPARE(control<QCheckBox>(&dialog, "cbFillColor")->isChecked(), !transparent);
    QCOMPARE(control<TColorComboBox>(&dialog, "ccbOutline")->isEnabled(), colorEnabled);
    QCOMPARE(dialog.OutlineTransparent(), result);

    // Ticking the outline by hand opens "Fill color"; unticking closes it
    // and its colour.
    auto *outlineBox = control<QCheckBox>(&dialog, "cbOutline");
    // The click toggles the outline, so the outlined rows end without it and the others end with
    // it.
    outlineBox->click();
    QCOMPARE(control<QCheckBox>(&dialog, "cbFillColor")->isEnabled(), !outline);
    // The fill colour is usable only when the outline is now on and the fill box is ticked.
    QCOMPARE(control<TColorComboBox>(&dialog, "ccbOutline")->isEnabled(), !outline && !transparent);
    if (outline)
        QCOMPARE(dialog.OutlineTransparent(), false);
}

void TestFontDialog::shadowControlsFollowTheShadow()
{
    TfrmFontDialog dialog;
    // The names are given as the dialog has them, the misspelt vertical box included.
    const char *governed[] = {"ccbShadow", "cbHorzShadow", "cbVertSahdow", "seShadowDepth"};
    for (const char *name : governed)
        QVERIFY2(!control<QWidget>(&dialog, name)->isEnabled(), name);
    control<QCheckBox>(&dialog, "cbShadow")->click();
    QCOMPARE(dialog.Shadow(), true);
    for (const char *name : governed)
        QVERIFY2(control<QWidget>(&dialog, name)->isEnabled(), name);

    // Sides as the stampel stores them: 0 is left (above), anything else
    // right (below).
    dialog.SetHorzShadow(0);
    dialog.SetVertShadow(7);
    QCOMPARE(dialog.HorzShadow(), 0);
    // Any nonzero side is reported as 1.
    QCOMPARE(dialog.VertShadow(), 1);
    QCOMPARE(control<QComboBox>(&dialog, "cbVertSahdow")->currentText(), QStringLiteral("Below"));
    dialog.SetShadowDepth(40);
    // Depths above 15 come back as 15.
    QCOMPARE(dialog.ShadowDepth(), 15);
}

void TestFontDialog::whiteIsHandedOnAsNearWhite_data()
{
    QTest::addColumn<TColor>("chosen");
    QTest::addColumn<TColor>("text");
    QTest::addColumn<TColor>("fill");
    QTest::addColumn<TColor>("shadow");

    // Columns: the colour chosen, then the text, fill and shadow colours read back. White becomes
    // near-white for the text and fill, while the shadow keeps pure white.
    QTest::newRow("white") << clWhite << TfrmFontDialog::kNearWhite << TfrmFontDialog::kNearWhite << clWhite;
    QTest::newRow("near-white") << TfrmFontDialog::kNearWhite << TfrmFontDialog::kNearWhite
                                << TfrmFontDialog::kNearWhite << TfrmFontDialog::kNearWhite;
    QTest::newRow("navy") << TColor(0x800000) << TColor(0x800000) << TColor(0x800000) << TColor(0x800000);
    QTest::newRow("window text") << clWindowText << clWindowText << clWindowText << clWindowText;
    // A colour with the flag in its high byte passes through all three unchanged.
    QTest::newRow("picked with flag") << TColor(0x02123456) << TColor(0x02123456) << TColor(0x02123456)
                                      << TColor(0x02123456);
}

void TestFontDialog::whiteIsHandedOnAsNearWhite()
{
    QFETCH(TColor, chosen);
    QFETCH(TColor, text);
    QFETCH(TColor, fill);
    QFETCH(TColor, shadow);

    TfrmFontDialog dialog;
    // The text colour comes from this box, and the fill and shadow from their setters.
    control<TColorComboBox>(&dialog, "JvColorComboBox1")->setColor(chosen);
    dialog.SetOutlineColor(chosen);
    dialog.SetShadowColor(chosen);
    QCOMPARE(dialog.DialogFont().color, text);
    QCOMPARE(dialog.OutlineColor(), fill);
    QCOMPARE(dialog.ShadowColor(), shadow);
}

void TestFontDialog::dialogFontIsBuiltFromTheControls()
{
    TfrmFontDialog dialog;
    TSFont font;
    font.name = QStringLiteral("DejaVu Sans");
    font.size = 30;
    font.style = fsItalic | fsStrikeOut;
    font.color = 0x0000FF;
    dialog.SetDialogFont(font);
    whenModal([](QWidget *modal) {
        // The boxes come up as the font is.
        QVERIFY(control<QCheckBox>(modal, "cbItalic")->isChecked());
        QVERIFY(control<QCheckBox>(modal, "cbStrikeOut")->isChecked());
        QVERIFY(!control<QCheckBox>(modal, "cbBold")->isChecked());
        // Each click toggles its box: bold goes on, strike-out goes off and underline goes on, so
        // bold, italic and underline remain.
        control<QCheckBox>(modal, "cbBold")->click();
        control<QCheckBox>(modal, "cbStrikeOut")->click();
        control<QCheckBox>(modal, "cbUnderLined")->click();
        control<QPushButton>(modal, "btnOK")->click();
    });
    QVERIFY(dialog.Execute());
    const TSFont result = dialog.DialogFont();
    QCOMPARE(result.name, QStringLiteral("DejaVu Sans"));
    QCOMPARE(result.size, 16);
    QCOMPARE(result.color, TColor(0x0000FF));
    QCOMPARE(result.style, fsBold | fsItalic | fsUnderline);
}

void TestFontDialog::executeShowsTheFontAndTellsHowItEnded_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    // The how column names the way the modal run ends.
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("close box") << "close" << false;
}

void TestFontDialog::executeShowsTheFontAndTellsHowItEnded()
{
    QFETCH(QString, how);
    QFETCH(bool, result);

    TfrmFontDialog dialog;
    TSFont font;
    font.name = QStringLiteral("Liberation Mono");
    font.color = 0x008000;
    dialog.SetDialogFont(font);
    dialog.SetShadow(true);
    QString face;
    // Starts as clNone, so a handler that never ran fails the colour check.
    TColor color = clNone;
    whenModal([&](QWidget *modal) {
        face = control<QFontComboBox>(modal, "JvFontComboBox1")->currentText();
        color = control<TColorComboBox>(modal, "JvColorComboBox1")->color();
        if (how == QLatin1String("OK"))
            control<QPushButton>(modal, "btnOK")->click();
        else if (how == QLatin1String("Cancel"))
            control<QPushButton>(modal, "btnCancel")->click();
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(control<QCheckBox>(modal, "cbBold"), Qt::Key_Escape);
        else
            modal->close();
    });
    QCOMPARE(dialog.Execute(), result);
    QCOMPARE(face, QStringLiteral("Liberation Mono"));
    QCOMPARE(color, TColor(0x008000));
    // Every ending hides the dialog and keeps the settings made before it, such as the shadow.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Shadow(), true);
}

void TestFontDialog::faceNotInstalledShowsWhatIsDrawn()
{
    TfrmFontDialog dialog;
    TSFont font;
    font.name = QStringLiteral("Times New Roman");
    dialog.SetDialogFont(font);
    QString shown;
    whenModal([&](QWidget *modal) {
        shown = control<QFontComboBox>(modal, "JvFontComboBox1")->currentText();
        control<QPushButton>(modal, "btnOK")->click();
    });
    QVERIFY(dialog.Execute());
    // The list shows the face that is drawn in place of Times New Roman.
    QCOMPARE(shown, QStringLiteral("Liberation Serif"));
    // Left as it was, the face keeps its own name in the mark file.
    QCOMPARE(dialog.DialogFont().name, QStringLiteral("Times New Roman"));
    // A face the user chose is that face.
    chooseFace(&dialog, QStringLiteral("DejaVu Sans"));
    QCOMPARE(dialog.DialogFont().name, QStringLiteral("DejaVu Sans"));
}

void TestFontDialog::sampleFollowsTheControls()
{
    TfrmFontDialog dialog;
    auto *color = control<TColorComboBox>(&dialog, "JvColorComboBox1");
    color->setColor(clBlack);
    // sampleImage renders the current controls without showing the dialog.
    const QImage plain = dialog.sampleImage();
    QCOMPARE(plain.pixelColor(0, 0), QColor(Qt::white));
    QVERIFY(countColor(plain, Qt::black) > 50);

    // Near-white letters on the light grey; pure white ones stay on white.
    color->setColor(TfrmFontDialog::kNearWhite);
    // Near-white letters are drawn on nearWhiteBackground.
    QCOMPARE(dialog.sampleImage().pixelColor(0, 0), TfrmFontDialog::nearWhiteBackground());
    color->setColor(clWhite);
    QCOMPARE(dialog.sampleImage().pixelColor(0, 0), QColor(Qt::white));
    color->setColor(clBlack);

    // The shadow shows its side, never its depth.
    dialog.SetShadow(true);
    dialog.SetShadowColor(0x0000FF);
    dialog.SetHorzShadow(1);
    dialog.SetVertShadow(1);
    dialog.SetShadowDepth(2);
    const QImage rightBelow = dialog.sampleImage();
    // 0x0000FF is red in TColor byte order, so the shadow is counted as Qt::red.
    QVERIFY(countColor(rightBelow, Qt::red) > 20);
    dialog.SetShadowDepth(9);
    // Depth 2 and depth 9 give the same image, while a change of side gives a different one.
    QCOMPARE(dialog.sampleImage(), rightBelow);
    dialog.SetHorzShadow(0);
    QVERIFY(dialog.sampleImage() != rightBelow);
    dialog.SetShadow(false);

    // Outlined letters: hollow, or filled with the fill colour.
    dialog.SetOutline(true);
    dialog.SetOutlineColor(0x00FF00);
    dialog.SetOutlineTransparent(true);
    const QImage hollow = dialog.sampleImage();
    // Hollow letters show no fill colour at all, only the black text colour of their outline.
    QCOMPARE(countColor(hollow, Qt::green), 0);
    QVERIFY(countColor(hollow, Qt::black) > 50);
    dialog.SetOutlineTransparent(false);
    // With the fill on, the green fill shows inside the outlined letters.
    QVERIFY(countColor(dialog.sampleImage(), Qt::green) > 20);
}

QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
