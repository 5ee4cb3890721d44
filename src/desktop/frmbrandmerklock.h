#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// "Melding": asked when a stampel chosen for opening carries the edit lock,
// that is, an editor holds changes of it that were not saved. The caller
// creates it, runs Execute and reads OpenAnyway:
//
//     TfrmBrandmerkLock lock(this);
//     if (lock.Execute() && lock.OpenAnyway()) ...
//
// "Do not open selected stampel" is chosen when the prompt comes up.
class TfrmBrandmerkLock : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBrandmerkLock(QWidget *parent = nullptr);

    // Shows the prompt modally; true only when the user pressed "OK" (not
    // "Cancel", Esc or the title bar's close button).
    bool Execute();
    // Whether "Open stampel and discard latest changes" is chosen.
    bool OpenAnyway() const;

private:
    void createControls();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QRadioButton *rbDoNotOpen = nullptr;
    QRadioButton *rbOpenAnyway = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
