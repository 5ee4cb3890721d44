/*
 * Finds the user manual as a folder holding index.html and contents.ini, turns contents.ini into
 * contents entries and topic URLs, and drives one help window that is created on first need. The
 * first THelpFile built registers itself in the global HelpFile and unregisters on destruction.
 * ShowContents and ShowTopic both go through prepareWindow, which reads the contents list again on
 * every call, then show a page or a notice naming what is missing, and finally bring the window
 * up.
 */
#include "desktop/helpfile.h"

#include "platform/files.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFileInfo>

THelpFile *HelpFile = nullptr;

namespace {
const char kContentsPage[] = "index.html";
const char kContentsList[] = "contents.ini";
}

THelpFile::THelpFile(const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_fileName(fileName)
{
    if (!HelpFile)
        HelpFile = this;
}

THelpFile::~THelpFile()
{
    if (HelpFile == this)
        HelpFile = nullptr;
    // The window is made without a parent, so this object deletes it; if the window was already
    // destroyed the QPointer is null and the delete does nothing.
    delete m_window;
}

QString THelpFile::manualBesideProgram()
{
    return QDir(Files::programFolder()).filePath(QStringLiteral("Stampelier Manual"));
}

QString THelpFile::manualFile(const QString &name) const
{
    // m_fileName names the manual folder itself, so each manual file is joined onto it as a path.
    return QDir(m_fileName).filePath(name);
}

bool THelpFile::manualExists() const
{
    return QFileInfo(manualFile(QLatin1String(kContentsPage))).isFile();
}

QUrl THelpFile::contentsUrl() const
{
    return QUrl::fromLocalFile(manualFile(QLatin1String(kContentsPage)));
}

QUrl THelpFile::topicUrl(const QString &topic) const
{
    const QString target = IniFile(manualFile(QLatin1String(kContentsList)))
                               .readString(QStringLiteral("Topics"), topic.trimmed());
    if (topic.trimmed().isEmpty() || target.isEmpty())
        return QUrl();
    // Resolving against the URL of index.html makes targets relative to the manual folder:
    // "04=page.html#anchor" becomes the file URL of page.html in that folder, with fragment
    // "anchor".
    return contentsUrl().resolved(QUrl(target));
}

QList<HelpContentsEntry> THelpFile::contents() const
{
    QList<HelpContentsEntry> entries;
    if (!manualExists())
        return entries;
    const IniFile list(manualFile(QLatin1String(kContentsList)));
    const QUrl base = contentsUrl();
    for (int number = 1;; ++number) {
        const QString value = list.readString(QStringLiteral("Contents"), QString::number(number));
        // lastIndexOf lets a title itself contain "|".
        const qsizetype bar = value.lastIndexOf(QLatin1Char('|'));
        // A missing number reads as empty and gives -1; a value starting with "|" gives 0. Both
        // end the list, so numbering must have no gaps and every title must be non-empty.
        if (bar <= 0)
            break;
        HelpContentsEntry entry;
        entry.title = value.left(bar).trimmed();
        entry.url = base.resolved(QUrl(value.mid(bar + 1).trimmed()));
        // A fragment marks a section, which setContents nests under the page entry before it.
        entry.child = entry.url.hasFragment();
        entries.append(entry);
    }
    // A manual without a usable [Contents] list still gets one entry that opens index.html.
    if (entries.isEmpty())
        entries.append({QStringLiteral("Contents"), base, false});
    return entries;
}

THelpWindow *THelpFile::prepareWindow()
{
    if (!m_window)
        m_window = new THelpWindow;
    // Read each time, so that a manual installed or mended while the program
    // runs is seen without a restart.
    m_window->setContents(contents(), manualExists() ? contentsUrl() : QUrl());
    return m_window;
}

namespace {
QString missingManualText(const QString &fileName)
{
    return QStringLiteral("The manual \"%1\" was not found. Stampelier looks for it at %2. "
                          "Installing the program again puts it back.")
        .arg(QFileInfo(fileName).fileName(), QDir::toNativeSeparators(fileName));
}
}

void THelpFile::ShowContents()
{
    THelpWindow *window = prepareWindow();
    if (manualExists())
        window->showPage(contentsUrl());
    else
        window->showNotice(QStringLiteral("The manual is missing"), missingManualText(m_fileName));
    window->present();
}

void THelpFile::ShowTopic(const QString &topic)
{
    THelpWindow *window = prepareWindow();
    const QUrl url = topicUrl(topic);
    if (!manualExists())
        window->showNotice(QStringLiteral("The manual is missing"), missingManualText(m_fileName));
    else if (!url.isValid())
        window->showNotice(QStringLiteral("Help topic not found"),
                           QStringLiteral("The manual has no help topic \"%1\".").arg(topic));
    else
        window->showPage(url);
    window->present();
}
