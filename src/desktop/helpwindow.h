#pragma once

#include <QList>
#include <QMainWindow>
#include <QUrl>

class QAction;
class QLineEdit;
class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// One entry of the manual's contents list.
struct HelpContentsEntry
{
    QString title;
    QUrl url;           // absolute file URL, possibly with a fragment
    bool child = false; // a section of the page before it
};

// The program's help window: the manual's contents on the left, the page on
// the right, with Back, Forward, Contents and a find field. THelpFile owns the
// one instance and reuses it for every call. Pages of the manual open here;
// web and mail addresses open in the user's own programs.
class THelpWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);

    // Fills the contents list; `home` is the page Contents goes back to.
    void setContents(const QList<HelpContentsEntry> &entries, const QUrl &home);

    // Shows a page of the manual (a file URL, optionally with an anchor). A
    // page that does not exist shows a notice instead.
    void showPage(const QUrl &url);
    // Shows a notice instead of a page: a heading and a line saying what is
    // missing, with a link back to the contents when there is one.
    void showNotice(const QString &heading, const QString &text);

    // Brings the window up and to the front. While a modal dialog is open
    // (the help of a wizard or the font dialog) the window comes up modal
    // over it, since it would otherwise be blocked by that dialog.
    void present();

    // What the user follows a link to: pages of the manual open here; http,
    // https and mailto addresses go to the desktop's programs.
    void followLink(const QUrl &link);

    QTextBrowser *browser() const { return m_browser; }
    QTreeWidget *contentsList() const { return m_contents; }
    // The heading of the notice shown, empty while a page is shown.
    QString noticeHeading() const { return m_noticeHeading; }

private:
    void createActions();
    void createWidgets();
    void updateActions();
    void updateTitle();
    void selectContentsEntryFor(const QUrl &url);
    void findInPage(bool backward);

    QTextBrowser *m_browser = nullptr;
    QTreeWidget *m_contents = nullptr;
    QSplitter *m_splitter = nullptr;
    QLineEdit *m_findField = nullptr;
    QAction *m_actBack = nullptr;
    QAction *m_actForward = nullptr;
    QAction *m_actHome = nullptr;
    QAction *m_actFind = nullptr;
    QUrl m_home;
    QString m_noticeHeading;
};
