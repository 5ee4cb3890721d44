#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QtTest>

// Chooses `path` in an open file dialog as a user does who types it into the
// name field and presses Open. QFileDialog::selectFile() leaves that field
// alone while it has the focus, which it gets as soon as the dialog is
// active: a test that only selects then accepts an empty field, the dialog
// stays up and the test hangs, depending on how fast the machine is.
inline void chooseInFileDialog(QFileDialog *dialog, const QString &path)
{
    auto *typed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(typed);
    typed->setText(path);
    static_cast<QDialog *>(dialog)->accept(); // as its Open button does
}
