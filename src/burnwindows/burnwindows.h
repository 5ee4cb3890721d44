#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Small things the burn windows share.

// How the burn windows show a mark file: its path inside the stampel folder
// ("Holiday/Credit line" for markfile/Holiday/Credit line.bmk), without the
// extension. A mark file kept elsewhere shows its full path, also without
// the extension.
QString stampelDisplayName(const QString &markFile);

// A message box of the burn windows, under the program's name, run modally.
QMessageBox::StandardButton burnMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QString &details = QString());
