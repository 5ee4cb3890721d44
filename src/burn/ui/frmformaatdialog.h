#pragma once

#include "burn/outputformat.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Fileformat": asked when a burn starts, whether each file keeps its own
// type or all are written as BMP, JPG, PNG or GIF. Opens with "Keep original
// fileformat" chosen and JPG as the type offered for "Save files as: ".
//
//     TfrmFormaatDialog dialog(this);
//     if (dialog.Execute())
//         BurnFiles(dialog.FileFormat());
class TfrmFormaatDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFormaatDialog(QWidget *parent = nullptr);

    // Shows the dialog modally; true only when "Burn" was pressed.
    bool Execute();
    // Keep file type, or the type whose button is checked.
    OutputFormat FileFormat() const;

    // The four type buttons are enabled exactly while "Save files as: " is
    // chosen.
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
    QButtonGroup *m_mainChoice = nullptr;
    QButtonGroup *m_types = nullptr;
    QPushButton *btnBurn = nullptr;
    QPushButton *btnCancel = nullptr;
};
