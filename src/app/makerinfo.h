#pragma once

#include <QString>
#include <QUrl>

// Who makes and supports this build: the addresses the about box and the tip
// dialog show. They live in "maker.ini" beside the program, so that whoever
// packages the program sets their own without rebuilding it:
//
//   [Maker]
//   Name=Korvel Software
//   WebAddress=https://www.korvel-software.com/
//   Support=support@korvel-software.com
//   Years=2004-2026
//
// A missing file or key gives the default of that key.
struct MakerInfo
{
    QString name;
    QUrl webAddress;         // always an http or https address
    QString supportAddress;  // an e-mail address, shown as text
    QString years;           // e.g. "2004-2026"

    // The web address as people write it: without scheme and final "/".
    QString webAddressText() const;

    static MakerInfo defaults();
    // Reads `path` (normally `fileBesideProgram()`); keys that are missing or
    // unusable keep their default. A web address without scheme gets "https://";
    // anything but an http or https address is refused, since the about box
    // hands it to the user's browser.
    static MakerInfo load(const QString &path);
    static QString fileBesideProgram();
};
