#pragma once

#include "burn/outputformat.h"
#include "model/photometadata.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Fileformat": asked when a burn starts, whether each file keeps its own
// type or all are written as BMP, JPG, PNG, GIF, TIFF, WebP, AVIF or HEIC,
// at what quality the lossy types are written (each type's default when
// the dialog opens), and whether larger photos are resized (off when it
// opens). Opens with "Keep original
// fileformat" chosen and JPG as the type offered for "Save files as: ".
// Beside the type: whether JPEG photos keep their quality (only the
// stampel's blocks encoded again; off when the dialog opens) and what of the
// photos' information (camera data, copyright, location, colour profile)
// the burnt files keep (all of it when the dialog opens). Nothing is
// remembered from one burn to the next.
//
//     TfrmFormaatDialog dialog(this);
//     if (dialog.Execute())
//         BurnFiles(dialog.FileFormat(), dialog.metadataPolicy(), dialog.keepJpegQuality());
class TfrmFormaatDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFormaatDialog(QWidget *parent = nullptr);

    // Shows the dialog modally; true only when "Burn" was pressed.
    bool Execute();
    // Keep file type, or the type whose button is checked.
    OutputFormat FileFormat() const;
    // The choice under "Photo information". Only JPEG and PNG files carry
    // any: for BMP and GIF it makes no difference.
    MetadataPolicy metadataPolicy() const;
    // Whether JPEG photos written as JPEG keep their blocks outside the
    // stampel: the box is ticked and the files are written as JPG or keep
    // their type. A tick greyed out by another type counts for nothing.
    bool keepJpegQuality() const;
    // The quality of JPEG, WebP, AVIF and HEIC files; 0: each type's own.
    int quality() const;
    // The longer side larger photos are resized to; 0: no resizing.
    int resizeLongerSide() const;

    // The four type buttons are enabled exactly while "Save files as: " is
    // chosen; "Keep JPEG quality" while JPEG files may come out (their own
    // type kept, or JPG); the photo information choice while files that
    // carry it may (their own type kept, JPG or PNG).
    void UpdateChoices();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *Label1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *rbKeep = nullptr;
    QRadioButton *rbSaveAs = nullptr;
    QRadioButton *rbBMP = nullptr;
    QRadioButton *rbJPG = nullptr;
    QRadioButton *rbPNG = nullptr;
    QRadioButton *rbGIF = nullptr;
    QRadioButton *rbTIFF = nullptr;
    QRadioButton *rbWEBP = nullptr;
    QRadioButton *rbAVIF = nullptr;
    QRadioButton *rbHEIC = nullptr;
    QSpinBox *seQuality = nullptr;
    QSpinBox *seResize = nullptr;
    QButtonGroup *m_mainChoice = nullptr;
    QButtonGroup *m_types = nullptr;
    QCheckBox *cbKeepJpegQuality = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *rbInfoKeep = nullptr;
    QRadioButton *rbInfoNoLocation = nullptr;
    QRadioButton *rbInfoStrip = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *btnBurn = nullptr;
    QPushButton *btnCancel = nullptr;
};
