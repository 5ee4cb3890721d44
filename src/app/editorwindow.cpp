/*
 * Serves as the base for editor widgets placed in MDI sub-windows. It titles the window after its
 * stampel's file name, and when queryClose refuses a close, it minimizes the frame instead of
 * closing.
 */
#include "app/editorwindow.h"

#include "model/brandmerk.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiSubWindow>

TEditorWindow::TEditorWindow(QWidget *parent)
    : QWidget(parent)
{
}

QMdiSubWindow *TEditorWindow::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

QString TEditorWindow::titleFor(const TBrandmerk &brandmerk)
{
    const QString fileName = brandmerk.FileName();
    // Only the last suffix is dropped: "Logo.v2.bmk" gives "Stampel - Logo.v2", and a stampel with
    // no file name gives "Stampel - Unknown".
    return QStringLiteral("Stampel - ")
           + (fileName.isEmpty() ? QStringLiteral("Unknown") : QFileInfo(fileName).completeBaseName());
}

void TEditorWindow::RefreshView()
{
    if (const TBrandmerk *brandmerk = Brandmerk())
        setWindowTitle(titleFor(*brandmerk));
}

void TEditorWindow::closeEvent(QCloseEvent *event)
{
    if (queryClose()) {
        event->accept();
        return;
    }
    event->ignore();
    // The frame is null when the widget is not inside a QMdiSubWindow.
    if (QMdiSubWindow *frame = subWindow())
        frame->showMinimized();
}
