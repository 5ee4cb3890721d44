#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TInstallGroup;
class TInstallObject;
class TInstallRunner;
class TNavyProgressBar;

// Shows the copying: the file being copied, a bar for the current group and
// one for the whole installation. "Cancel" is seen before the next file, when
// the user is asked (in Dutch) whether to stop.
class TfrmProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent = nullptr);

    // Shows the window, has the runner copy everything and closes the window
    // again. Returns whether the user cancelled. A StampelError of the runner
    // passes through.
    bool Execute(TInstallRunner &runner);

    bool cancelRequested() const { return m_cancelRequest; }
    bool cancelled() const { return m_cancelled; }

public Q_SLOTS:
    // Escape asks to cancel, like the button.
    void reject() override;

private:
    void placeOnScreen();
    void OnGroupStart(TInstallGroup &group, int entryCount);
    void OnFileStart(TInstallObject &entry);
    void btnCancelClick();

    QLabel *lblFile = nullptr;
    TNavyProgressBar *pbGroup = nullptr;
    QLabel *lblComplete = nullptr;
    TNavyProgressBar *pbTotal = nullptr;
    QPushButton *btnCancel = nullptr;

    TInstallRunner *m_runner = nullptr;
    bool m_cancelRequest = false;
    bool m_cancelled = false;
};
