#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The last window: the installation is done, and (when the script allows it)
// the program can be started right away.
class TfrmInstallCompleted : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInstallCompleted(QWidget *parent = nullptr);

    // Shows "Run program", ticked, when the script's AutoStart is set.
    void setAutoStart(bool autoStart);

    // Shows the window; returns whether "Run program" is ticked (false when
    // it is hidden).
    bool Execute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitSize();

    QLabel *lblCompleted = nullptr;
    QCheckBox *cbRunProgram = nullptr;
    QPushButton *btnClose = nullptr;
    bool m_autoStart = false;
};
