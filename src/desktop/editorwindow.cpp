#include "desktop/editorwindow.h"

#include "desktop/frmexplorer.h"
#include "model/brandmerk.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>

namespace {
const QString kTitle = QStringLiteral("Stampelier 1.5");
} // namespace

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
    return QStringLiteral("Stampel - ")
           + (fileName.isEmpty() ? QStringLiteral("Unknown") : QFileInfo(fileName).completeBaseName());
}

void TEditorWindow::RefreshView()
{
    if (const TBrandmerk *brandmerk = Brandmerk())
        setWindowTitle(titleFor(*brandmerk));
}

bool TEditorWindow::save()
{
    TBrandmerk *brandmerk = Brandmerk();
    // A stampel that never had a file is named in the browser first.
    if (brandmerk->IsNew() || brandmerk->FileName().isEmpty())
        return saveAs();
    Q_EMIT aboutToSave();
    try {
        brandmerk->SaveToFile(brandmerk->FileName());
        return true;
    } catch (const StampelError &error) {
        // The stampel keeps its changes (still marked modified): the user
        // can make room or choose another place with Save As.
        QMessageBox::critical(this, kTitle, error.message());
        return false;
    }
}

bool TEditorWindow::saveAs()
{
    TBrandmerk *brandmerk = Brandmerk();
    Q_EMIT aboutToSave();
    TfrmExplorer explorer(this);
    explorer.SetFolder(Files::stampelFolder(true));
    explorer.SetMode(TfrmExplorer::SaveMode);
    explorer.HelpTopic = QStringLiteral("04");
    explorer.SetInitialFile(brandmerk->FileName());
    if (!explorer.Execute())
        return false;
    bool saved = false;
    try {
        brandmerk->SaveToFile(explorer.SelectedFile());
        saved = true;
    } catch (const StampelError &error) {
        QMessageBox::critical(this, kTitle, error.message());
    }
    // Also after a failure: the stampel may have taken the new name before
    // the write failed, and the title says which file it now belongs to.
    RefreshView();
    return saved;
}

bool TEditorWindow::maybeSave()
{
    if (!Brandmerk()->Modified())
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, kTitle, QStringLiteral("Stampel has been modified. Save changes?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    return answer == QMessageBox::No || save();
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
