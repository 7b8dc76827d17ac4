#pragma once

#include "regularfile.h" // readRegularFile, for the files of the help

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the help may read: regular files inside the help file's own folder.
// Addresses are resolved first, symbolic links and ".." included, so a link
// inside the folder that leads out of it is refused like a path outside.
class HelpFolder
{
public:
    HelpFolder() = default;
    explicit HelpFolder(const QString &folder);

    // The real path of the file an absolute file: address names, or an empty
    // string when it is elsewhere, does not exist or is no address of a file.
    QString localFile(const QUrl &url) const;

private:
    QString m_root; // canonical, with a trailing separator; empty admits nothing
};

