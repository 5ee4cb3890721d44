#pragma once

#include <QTextBrowser>

// The page of the help window. Pictures are drawn at most as wide as the
// page is, scaled with their proportions kept, so that a wide picture (the
// main window's, say) never runs out of a narrow window; a picture narrower
// than the page keeps its own size, or the size the page gives it. The fit
// is made again whenever the window's width changes.
class ManualBrowser : public QTextBrowser
{
public:
    explicit ManualBrowser(QWidget *parent = nullptr);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitPictures();
};
