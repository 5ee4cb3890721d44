#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// "Scan images": asked when a folder is dropped into the burn window's
// selection, whether to take the pictures of that folder only or of its
// subfolders too.
class TfrmScanAfbeelding : public QDialog
{
    Q_OBJECT
public:
    enum Choice { Cancelled, FolderOnly, WithSubfolders };

    explicit TfrmScanAfbeelding(QWidget *parent = nullptr);

    // Shows the question modally. "Cancel", Escape and the close box give
    // Cancelled.
    Choice Execute();

private:
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QRadioButton *rbFolderOnly = nullptr;
    QRadioButton *rbSubfolders = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
