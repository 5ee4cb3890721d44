#pragma once

#include "app/editorwindow.h"

#include <memory>

class QLabel;
class QScrollArea;

// The window in which the main window shows an opened stampel: the stampel
// as rendered, at its own size, titled "Stampel - " and its name. It owns the
// stampel and never changes it, so it closes without a question. The editor
// window, with its example picture and dragging, takes its place.
class TStampelViewer : public TEditorWindow
{
    Q_OBJECT
public:
    explicit TStampelViewer(QWidget *parent = nullptr);
    ~TStampelViewer() override;

    TBrandmerk *Brandmerk() const override { return m_brandmerk.get(); }

    // Shows the stampel as it is now and sets the title from its file name.
    void ShowEditor();

protected:
    bool queryClose() override { return true; }

private:
    std::unique_ptr<TBrandmerk> m_brandmerk;
    QScrollArea *m_view = nullptr;
    QLabel *m_picture = nullptr;
};
