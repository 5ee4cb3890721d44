#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// The uninstaller's one window: a picture, a short explanation and the
// buttons "Uninstall" and "Cancel". "Cancel" is the default button, so that
// Enter never removes anything by accident.
class TForm1 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    QPushButton *startButton() const { return btnStart; }
    QPushButton *cancelButton() const { return btnCancel; }

private Q_SLOTS:
    void btnStartClick();
    void btnCancelClick();

private:
    void createControls();
    void FormCreate();

    QLabel *imgPicture = nullptr;
    QGroupBox *gbxExplanation = nullptr;
    QLabel *lblExplanation = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnCancel = nullptr;
};
