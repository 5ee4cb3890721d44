#include "app/editorwindow.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

TEditorWindow::TEditorWindow(QWidget *parent)
    : QWidget(parent)
{
}

QMdiSubWindow *TEditorWindow::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void TEditorWindow::closeEvent(QCloseEvent *event)
{
    if (queryClose()) {
        event->accept();
        return;
    }
    event->ignore();
    if (QMdiSubWindow *frame = subWindow())
        frame->showMinimized();
}
