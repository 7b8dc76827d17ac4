/*
 * Resolves the help's folder once to its real path and admits an address only when the file it
 * names really lies under it.
 */
#include "helpfolder.h"

#include <QDir>
#include <QFileInfo>

HelpFolder::HelpFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        m_root = canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/');
}

QString HelpFolder::localFile(const QUrl &url) const
{
    if (m_root.isEmpty() || !url.isLocalFile() || !url.host().isEmpty())
        return QString();
    const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // The slash ending m_root keeps "/help2/a.htm" out of "/help/".
    return canonical.startsWith(m_root) ? canonical : QString();
}
