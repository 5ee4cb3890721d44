#pragma once

#include "desktop/helpwindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

// The help object through which every window opens the user manual, at its
// contents or at a numbered topic, in the program's own help window.
//
// The manual is the folder named by the help file ("Stampelier Manual"
// beside the program), holding:
//   index.html     the contents page;
//   contents.ini   [Contents] 1=Title|page.html, 2=..., read in order until a
//                  number is missing; an entry whose target has an #anchor is a
//                  section of the page entry before it;
//                  [Topics] 04=page.html#anchor: where each topic opens;
//   the pages, their pictures and stylesheet.
// A missing manual, topic or page shows the help window with a line saying
// what is missing; nothing else happens.
//
// The main window creates the one program-wide instance, `HelpFile`, and
// destroys it when the program ends (the first instance made becomes
// `HelpFile`):
//     new THelpFile(THelpFile::manualBesideProgram(), this);
// and other windows call, for example,
//     if (HelpFile) HelpFile->ShowTopic("07");
class THelpFile : public QObject
{
    Q_OBJECT
public:
    // Create: makes `fileName` (without extension) the program's help file,
    // and this object the program's `HelpFile` when there is none yet.
    explicit THelpFile(const QString &fileName, QObject *parent = nullptr);
    ~THelpFile() override;

    // The manual's name beside the program: "Stampelier Manual" in the
    // program folder, the file name the main window creates its help with.
    static QString manualBesideProgram();

    // Opens the help window at the manual's contents.
    void ShowContents();
    // Opens the help window at the topic whose identifier is `topic`.
    void ShowTopic(const QString &topic);

    const QString &fileName() const { return m_fileName; }
    bool manualExists() const;
    QUrl contentsUrl() const;
    // Where `topic` opens; invalid when the manual does not list it.
    QUrl topicUrl(const QString &topic) const;
    // The contents list as the manual describes it (empty without manual).
    QList<HelpContentsEntry> contents() const;

    // The help window, null until it was first needed.
    THelpWindow *window() const { return m_window; }

private:
    THelpWindow *prepareWindow();
    QString manualFile(const QString &name) const;

    QString m_fileName;
    QPointer<THelpWindow> m_window;
};

// The program-wide help object; null while none exists.
extern THelpFile *HelpFile;
