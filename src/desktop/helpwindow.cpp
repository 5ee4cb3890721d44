/*
 * Shows pages of the manual beside a contents tree, with history, find and notices. The contents
 * tree and every clicked link lead into showPage. showPage either scrolls within the page the
 * browser already holds or loads a new one. showNotice puts generated HTML in place of a page and
 * records its heading in m_noticeHeading, which updateTitle and showPage read, and which Back,
 * Forward and showPage clear. Each source change of the browser selects the matching contents
 * entry again, refreshes the actions and retitles the window.
 */
#include "desktop/helpwindow.h"

#include "desktop/appresources.h"
#include "desktop/manualbrowser.h"
#include "desktop/screenplacement.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Each contents item keeps the URL it opens under this role.
constexpr int UrlRole = Qt::UserRole;

bool isWebOrMail(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is lower-cased first, so "HTTPS" also counts as a web address.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

QUrl withoutFragment(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

} // namespace

THelpWindow::THelpWindow(QWidget *parent)
    : QMainWindow(parent, Qt::Window)
{
    initAppResources();
    setWindowTitle(QStringLiteral("Stampelier Manual"));
    setWindowIcon(programIcon());
    setObjectName(QStringLiteral("frmHelp"));
    // Like the help viewers of other programs, an open manual does not keep
    // the program running once its main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    createWidgets();
    createActions();
    updateActions();

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // 980x700 capped at 90% of the usable screen; on a 1280x720 screen that is 1152x648, giving
    // 980x648. Without a primary screen the cap comes from 1024x768.
    resize(QSize(980, 700).boundedTo(available * 9 / 10));
    centreOnScreen(this);
}

void THelpWindow::createWidgets()
{
    m_contents = new QTreeWidget(this);
    m_contents->setObjectName(QStringLiteral("tvContents"));
    m_contents->setHeaderHidden(true);
    m_contents->setTextElideMode(Qt::ElideNone);
    m_contents->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_contents->header()->setStretchLastSection(false);
    m_contents->setRootIsDecorated(true);
    m_contents->setUniformRowHeights(true);
    // itemActivated covers Enter and the platform's activation gesture, while itemClicked covers a
    // single click.
    connect(m_contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        showPage(item->data(0, UrlRole).toUrl());
    });
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        showPage(item->data(0, UrlRole).toUrl());
    });

    m_browser = new ManualBrowser(this);
    m_browser->setObjectName(QStringLiteral("tbPage"));
    // Every link goes through followLink, which decides between this window
    // and the desktop's programs.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &THelpWindow::followLink);
    // This also runs after Back and Forward, which change the source without going through
    // showPage.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        selectContentsEntryFor(url);
        updateActions();
        updateTitle();
    });
    connect(m_browser, &QTextBrowser::backwardAvailable, this, &THelpWindow::updateActions);
    connect(m_browser, &QTextBrowser::forwardAvailable, this, &THelpWindow::updateActions);
    // Hovering a link shows its URL in the status bar; leaving it sends an empty URL, which clears
    // the message.
    connect(m_browser, &QTextBrowser::highlighted, this, [this](const QUrl &link) {
        statusBar()->showMessage(link.isEmpty() ? QString() : link.toString());
    });

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->addWidget(m_contents);
    m_splitter->addWidget(m_browser);
    // Extra width goes to the page, not the contents tree; the starting sizes add up to the
    // default width of 980.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({290, 690});
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
    // Called only to create the status bar now, so link hovers and find messages have somewhere to
    // appear.
    statusBar();
}

void THelpWindow::createActions()
{
    QToolBar *toolBar = addToolBar(QStringLiteral("Navigation"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_actHome = toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
    m_actHome->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    connect(m_actHome, &QAction::triggered, this, [this] { showPage(m_home); });

    m_actBack = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    m_actBack->setShortcut(QKeySequence::Back);
    connect(m_actBack, &QAction::triggered, this, [this] {
        // A notice is not in the browser's history, so its heading is dropped before going back;
        // otherwise updateTitle would keep the notice's heading over the page returned to.
        m_noticeHeading.clear();
        m_browser->backward();
    });

    m_actForward = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    m_actForward->setShortcut(QKeySequence::Forward);
    connect(m_actForward, &QAction::triggered, this, [this] {
        m_noticeHeading.clear();
        m_browser->forward();
    });

    toolBar->addSeparator();
    m_findField = new QLineEdit(toolBar);
    m_findField->setObjectName(QStringLiteral("edtFind"));
    m_findField->setPlaceholderText(QStringLiteral("Find in page"));
    m_findField->setClearButtonEnabled(true);
    m_findField->setMaximumWidth(220);
    toolBar->addWidget(m_findField);
    connect(m_findField, &QLineEdit::returnPressed, this, [this] { findInPage(false); });

    m_actFind = new QAction(QStringLiteral("Find"), this);
    m_actFind->setShortcut(QKeySequence::Find);
    connect(m_actFind, &QAction::triggered, this, [this] {
        m_findField->setFocus();
        m_findField->selectAll();
    });
    // Actions added to the window itself fire on their shortcuts even though no button shows them.
    addAction(m_actFind);
    auto *findNext = new QAction(this);
    findNext->setShortcut(QKeySequence::FindNext);
    connect(findNext, &QAction::triggered, this, [this] { findInPage(false); });
    addAction(findNext);
    auto *findPrevious = new QAction(this);
    findPrevious->setShortcut(QKeySequence::FindPrevious);
    connect(findPrevious, &QAction::triggered, this, [this] { findInPage(true); });
    addAction(findPrevious);

    auto *close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

void THelpWindow::updateActions()
{
    m_actBack->setEnabled(m_browser->isBackwardAvailable());
    m_actForward->setEnabled(m_browser->isForwardAvailable());
    // home is invalid when the manual is missing, so Contents is then disabled.
    m_actHome->setEnabled(m_home.isValid());
}

void THelpWindow::updateTitle()
{
    const QString manual = QStringLiteral("Stampelier Manual");
    const QString page = m_noticeHeading.isEmpty() ? m_browser->documentTitle().trimmed() : m_noticeHeading;
    // A notice "Page not found" gives "Stampelier Manual - Page not found"; a page titled just
    // "Stampelier Manual", or untitled, gives the plain name.
    setWindowTitle(page.isEmpty() || page == manual ? manual : manual + QStringLiteral(" - ") + page);
}

void THelpWindow::setContents(const QList<HelpContentsEntry> &entries, const QUrl &home)
{
    m_home = home;
    m_contents->clear();
    QTreeWidgetItem *page = nullptr;
    for (const HelpContentsEntry &entry : entries) {
        // A section attaches to the last top-level entry; a section with no entry before it
        // becomes top-level. The tree is therefore at most two levels deep.
        QTreeWidgetItem *item = (entry.child && page) ? new QTreeWidgetItem(page) : new QTreeWidgetItem(m_contents);
        if (!entry.child || !page)
            page = item;
        item->setText(0, entry.title);
        item->setData(0, UrlRole, entry.url);
    }
    m_contents->expandAll();
    // Without entries the tree is hidden, leaving the splitter to the page.
    m_contents->setVisible(!entries.isEmpty());
    // The page on view is kept, so its entry is selected again in the new tree.
    selectContentsEntryFor(m_browser->source());
    updateActions();
}

void THelpWindow::showPage(const QUrl &url)
{
    const QString path = url.toLocalFile();
    // Anything not an existing local file, including a URL without a scheme, becomes a notice; the
    // notice names the file, or the whole URL when it has no file name.
    if (!url.isLocalFile() || !QFileInfo(path).isFile()) {
        showNotice(QStringLiteral("Page not found"),
                   QStringLiteral("The page \"%1\" is not part of the manual as it is installed.")
                       .arg(QFileInfo(path).fileName().isEmpty() ? url.toString() : QFileInfo(path).fileName()));
        return;
    }
    if (withoutFragment(m_browser->source()) == withoutFragment(url)) {
        // The same page: a notice may stand in its place, and the browser
        // only scrolls for a link within the page it holds.
        if (!m_noticeHeading.isEmpty())
            m_browser->reload();
        // Without an anchor the same page goes back to its top.
        if (url.fragment().isEmpty())
            m_browser->verticalScrollBar()->setValue(0);
        else
            m_browser->scrollToAnchor(url.fragment());
    } else {
        // Loading a new page emits sourceChanged, which also selects the entry and updates the
        // actions and title.
        m_browser->setSource(url, QTextDocument::HtmlResource);
    }
    m_noticeHeading.clear();
    selectContentsEntryFor(url);
    updateActions();
    updateTitle();
}

void THelpWindow::showNotice(const QString &heading, const QString &text)
{
    m_noticeHeading = heading;
    // Heading and text are HTML-escaped, so quotes and angle brackets in file names or topics
    // print as written.
    QString html = QStringLiteral("<html><head><title>%1</title></head><body style=\"margin: 12px\">"
                                  "<h2>%1</h2><p>%2</p>")
                       .arg(heading.toHtmlEscaped(), text.toHtmlEscaped());
    // The contents link is offered only when index.html exists on disk; it is fully encoded, so
    // the space in the folder name becomes %20, and clicking it goes through followLink to
    // showPage.
    if (m_home.isValid() && m_home.isLocalFile() && QFileInfo(m_home.toLocalFile()).isFile())
        html += QStringLiteral("<p><a href=\"%1\">Go to the contents of the manual</a></p>")
                    .arg(m_home.toString(QUrl::FullyEncoded).toHtmlEscaped());
    html += QStringLiteral("</body></html>");
    m_browser->setHtml(html);
    m_contents->clearSelection();
    updateActions();
    updateTitle();
}

void THelpWindow::present()
{
    // While this window is the modal one already, it stays as it is.
    QWidget *modal = QApplication::activeModalWidget();
    // The window already modal keeps its modality; under another modal dialog it becomes
    // application-modal; with no modal dialog open it is non-modal.
    const Qt::WindowModality wanted = modal == this ? windowModality()
                                    : modal         ? Qt::ApplicationModal
                                                    : Qt::NonModal;
    if (windowModality() != wanted) {
        // Modality only takes effect when a window is shown.
        hide();
        setWindowModality(wanted);
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void THelpWindow::followLink(const QUrl &link)
{
    const QUrl base = m_browser->source();
    // Relative links resolve against the page on view; without a valid source they pass on
    // unchanged.
    const QUrl url = (link.isRelative() && base.isValid()) ? base.resolved(link) : link;
    if (isWebOrMail(url)) {
        QDesktopServices::openUrl(url);
        const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
        statusBar()->showMessage((mail ? QStringLiteral("Opened %1 in your e-mail program")
                                        : QStringLiteral("Opened %1 in your web browser"))
                                     .arg(url.toString(QUrl::RemoveScheme).remove(QRegularExpression(QStringLiteral("^/+")))),
                                 5000);
        return;
    }
    // A link that still has no scheme also goes to showPage, which then shows "Page not found".
    if (url.isLocalFile() || url.scheme().isEmpty()) {
        showPage(url);
        return;
    }
    statusBar()->showMessage(QStringLiteral("The help window does not open %1 links").arg(url.scheme()), 5000);
}

void THelpWindow::selectContentsEntryFor(const QUrl &url)
{
    if (!url.isValid())
        return;
    QTreeWidgetItem *pageMatch = nullptr;
    QTreeWidgetItem *exactMatch = nullptr;
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        const QUrl entry = (*it)->data(0, UrlRole).toUrl();
        // An exact match, fragment included, wins at once. Otherwise the first entry without a
        // fragment for the same page is kept: for page.html#b, with entries page.html and
        // page.html#a, page.html is selected.
        if (entry == url) {
            exactMatch = *it;
            break;
        }
        if (!pageMatch && entry.fragment().isEmpty() && withoutFragment(entry) == withoutFragment(url))
            pageMatch = *it;
    }
    QTreeWidgetItem *match = exactMatch ? exactMatch : pageMatch;
    // Tree signals are blocked, so this selection made in code is not taken as a choice by the
    // user.
    const QSignalBlocker blocker(m_contents);
    if (match) {
        m_contents->setCurrentItem(match);
        m_contents->scrollToItem(match);
    } else {
        // A URL with no entry in the tree leaves nothing selected rather than a stale entry.
        m_contents->clearSelection();
    }
}

void THelpWindow::findInPage(bool backward)
{
    const QString text = m_findField->text();
    // An empty find field does nothing, not even the wrap-around.
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_browser->find(text, flags))
        return;
    // Wrap around once, from the other end of the page.
    QTextCursor cursor = m_browser->textCursor();
    // The search starts again from the start, or from the end when searching backward; a second
    // miss leaves the cursor there and reports it for 5000 ms.
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_browser->setTextCursor(cursor);
    if (!m_browser->find(text, flags))
        statusBar()->showMessage(QStringLiteral("\"%1\" is not on this page").arg(text), 5000);
}
