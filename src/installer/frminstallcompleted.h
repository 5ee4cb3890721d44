#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The last window: the installation is done, and (when the script allows it)
// the program can be started right away. When steps failed on the way (a
// link or the desktop's file association that could not be written), it says
// so and lists them instead of reporting success.
class TfrmInstallCompleted : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInstallCompleted(QWidget *parent = nullptr);

    // Shows "Run program", ticked, when the script's AutoStart is set.
    void setAutoStart(bool autoStart);
    // The messages of the steps that failed; none: a complete installation.
    void setProblems(const QStringList &problems, const QStringList &notes = {});

    // Shows the window; returns whether "Run program" is ticked (false when
    // it is hidden).
    bool Execute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitSize();

    QLabel *imgIcon = nullptr;
    QLabel *lblCompleted = nullptr;
    QPlainTextEdit *memProblems = nullptr;
    QCheckBox *cbRunProgram = nullptr;
    QPushButton *btnClose = nullptr;
    bool m_autoStart = false;
};
