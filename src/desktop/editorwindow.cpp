#include "desktop/editorwindow.h"

#include "desktop/frmexplorer.h"
#include "model/brandmerk.h"
#include "model/markfile.h"
#include "platform/error.h"
#include "desktop/stampelwatch.h"
#include "platform/files.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QUndoCommand>
#include <QUndoStack>

namespace {
const QString kTitle = QStringLiteral("Stampelier 1.5");
} // namespace

// One step: the stampel's settings before and after. Pushed after the change
// was made, so its first redo has nothing to do.
class SettingsStep : public QUndoCommand
{
public:
    SettingsStep(TEditorWindow *window, StampelSettings before, StampelSettings after)
        : QUndoCommand(QStringLiteral("Change"))
        , m_window(window)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }
    int id() const override { return 1; }
    // Typing a text and drawing the see-through slider change the stampel
    // once per frame: a run of such steps on the one setting is one step.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const SettingsStep *>(other);
        if (!(onlyDiffers(m_before, m_after, &StampelSettings::tekst)
              && onlyDiffers(next->m_before, next->m_after, &StampelSettings::tekst))
            && !(onlyDiffers(m_before, m_after, &StampelSettings::seeThrough)
                 && onlyDiffers(next->m_before, next->m_after, &StampelSettings::seeThrough)))
            return false;
        m_after = next->m_after;
        setObsolete(m_before == m_after);
        return true;
    }
    void undo() override { m_window->restore(m_before); }
    void redo() override
    {
        if (m_made)
            m_window->restore(m_after);
        m_made = true;
    }

private:
    template <class T>
    static bool onlyDiffers(const StampelSettings &a, StampelSettings b, T StampelSettings::*field)
    {
        if (a.*field == b.*field)
            return false;
        b.*field = a.*field;
        return a == b;
    }

    TEditorWindow *m_window;
    StampelSettings m_before;
    StampelSettings m_after;
    bool m_made = false;
};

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
        markUnsavedChanges();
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
    const QString oldFile = brandmerk->FileName();
    bool saved = false;
    try {
        brandmerk->SaveToFile(explorer.SelectedFile());
        saved = true;
    } catch (const StampelError &error) {
        QMessageBox::critical(this, kTitle, error.message());
    }
    // The editor has left its old file: the edit lock it set there would
    // warn the next opener of edits nobody holds any more.
    if (saved && !oldFile.isEmpty() && brandmerk->FileName() != oldFile) {
        try {
            if (MarkFile::isLocked(oldFile))
                MarkFile::writeLock(oldFile, false);
        } catch (const StampelError &error) {
            QMessageBox::warning(this, kTitle, error.message());
        }
    }
    // Also after a failure: the stampel may have taken the new name before
    // the write failed, and the title says which file it now belongs to.
    RefreshView();
    markUnsavedChanges();
    return saved;
}

bool TEditorWindow::maybeSave()
{
    if (!Brandmerk()->Modified())
        return true;
    // Close All and Exit ask each editor in turn: the user must see which
    // stampel the question is about.
    if (QMdiSubWindow *frame = subWindow()) {
        if (frame->isMinimized())
            frame->showNormal();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    }
    const QString fileName = Brandmerk()->FileName();
    const QString stampel = fileName.isEmpty()
                                ? QStringLiteral("Stampel")
                                : QStringLiteral("Stampel \"%1\"").arg(QFileInfo(fileName).completeBaseName());
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, kTitle, stampel + QStringLiteral(" has been modified. Save changes?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    return answer == QMessageBox::No || save();
}

void TEditorWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_history)
        startHistory();
}

void TEditorWindow::startHistory()
{
    m_history = new QUndoStack(this);
    m_stepBase = Brandmerk()->Settings();
    connect(Watch(), &StampelWatch::stepEnded, this, &TEditorWindow::endStep);
}

void TEditorWindow::markUnsavedChanges()
{
    QMdiSubWindow *frame = subWindow();
    if (!frame || !Brandmerk())
        return;
    const QString title = windowTitle() + QStringLiteral("[*]");
    if (frame->windowTitle() != title)
        frame->setWindowTitle(title);
    frame->setWindowModified(Brandmerk()->Modified() != 0);
}

void TEditorWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The frame has just taken this window's title, without the mark.
    if (event->type() == QEvent::WindowTitleChange)
        markUnsavedChanges();
}

void TEditorWindow::endStep()
{
    markUnsavedChanges();
    if (!m_history)
        return;
    const StampelSettings &now = Brandmerk()->Settings();
    if (now == m_stepBase)
        return;
    StampelSettings before = std::exchange(m_stepBase, now);
    m_history->push(new SettingsStep(this, std::move(before), now));
}

bool TEditorWindow::canUndo() const
{
    return m_history && (m_history->canUndo() || Brandmerk()->Settings() != m_stepBase);
}

bool TEditorWindow::canRedo() const
{
    // A change made since the last undo ends the redo history at its step.
    return m_history && m_history->canRedo() && Brandmerk()->Settings() == m_stepBase;
}

void TEditorWindow::undo()
{
    endStep();
    if (m_history)
        m_history->undo();
}

void TEditorWindow::redo()
{
    endStep();
    if (m_history)
        m_history->redo();
}

void TEditorWindow::restore(const StampelSettings &settings)
{
    // The base first: the step this change sets off ends empty.
    m_stepBase = settings;
    Brandmerk()->SetSettings(settings);
    RefreshView();
    Q_EMIT stampelRestored(Brandmerk());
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
