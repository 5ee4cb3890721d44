#pragma once

#include "model/stampelsettings.h"

#include <QWidget>

class QCloseEvent;
class QMdiSubWindow;
class QUndoStack;
class StampelWatch;
class TBrandmerk;

// What the main window needs of a child window of its frame: every child is
// an editor window, which owns one stampel, saves it and decides itself
// whether it may close. The editor window derives from this; the main window
// routes its commands (Save, Save As, the save question before a burn) to
// the active one and never looks further inside.
//
// Saving: save() writes the stampel into its mark file, or is saveAs() for a
// stampel that never had one; saveAs() names the file in the stampel browser
// first, and releases the edit lock of the file it leaves. Both emit
// aboutToSave() first, so that whatever is still being
// typed for the stampel elsewhere (the properties window) is part of what is
// saved. A failed write is said in a message box; the stampel keeps its
// changes. maybeSave() asks "Save changes?" about a modified stampel.
//
// Undo: every change to the stampel, from wherever it comes (a drag, the
// properties window, a font or colour chosen), becomes one step of the
// window's undo stack when the event that made it is handled (the watch's
// stepEnded()), or at endStep(); a step holds the settings
// before and after, so undoing puts back the whole earlier state. History
// starts at the first show, with the stampel as loaded.
//
// Closing: a close request (the window's close box, the main window's Close,
// Close All and exit) asks queryClose() once. When it refuses, the window
// stays open and is minimized inside the frame, so that the user sees which
// stampel is still open; when it agrees, the window closes and the frame
// destroys it.
class TEditorWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TEditorWindow(QWidget *parent = nullptr);

    // The stampel this window shows and owns; valid while the window exists.
    virtual TBrandmerk *Brandmerk() const = 0;
    // The edit lock and change notice of that stampel; lives as long as the
    // window owns the stampel.
    virtual StampelWatch *Watch() const = 0;

    // The frame's window around this one; null while it is not in a frame.
    QMdiSubWindow *subWindow() const;

    // Shows the stampel as it now is, with the title taken from its mark
    // file ("Stampel - " and the file's name without folder and extension,
    // "Stampel - Unknown" before it has one). The main window calls it when
    // Save As has given the stampel another file. This one sets the title;
    // an editor that shows more redraws that too.
    virtual void RefreshView();
    static QString titleFor(const TBrandmerk &brandmerk);

    // Each true when the stampel was written.
    bool save();
    bool saveAs();
    // For a modified stampel, brings this window forward and asks whether
    // to save it, naming its file: true when the caller
    // may go on (saved, or the user said No), false when the user cancelled
    // or the save failed or was given up. True at once for an unmodified
    // stampel.
    bool maybeSave();

    // The steps made so far; null before the window was first shown.
    QUndoStack *undoStack() const { return m_history; }
    // Makes the changes since the last step one step now (a drag is over,
    // the user asks for undo).
    void endStep();
    // Marks the frame's title ("[*]", shown as the platform marks unsaved
    // changes) while the stampel holds changes not saved; the window's own
    // title stays its file's.
    void markUnsavedChanges();
    // Whether undo or redo has something to do now.
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

Q_SIGNALS:
    void aboutToSave();
    // Undo or redo put back other settings: whatever shows the stampel
    // (the properties window) shows it again.
    void stampelRestored(TBrandmerk *brandmerk);

protected:
    // The close flow: ask about unsaved changes, save when the user wants,
    // and tidy up. Returns false to stay open (the user cancelled).
    virtual bool queryClose() = 0;

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class SettingsStep;
    void startHistory();
    void restore(const StampelSettings &settings);

    QUndoStack *m_history = nullptr;
    StampelSettings m_stepBase; // the settings when the last step ended
};
