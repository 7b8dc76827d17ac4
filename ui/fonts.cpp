#include "fonts.h"

#include <algorithm>

#include <QFontDatabase>
#include <QMutex>
#include <QStringList>

namespace {

// Whether a family is installed under that very name. QFontDatabase::
// hasFamily() would first run the name through fontconfig's aliases, about
// a millisecond for a name the system lacks, and the window asks for every
// font it makes; the installed names are read once instead, since the fonts
// do not change under the timer. A design face the system lacks is then
// looked up among its own stand-ins, not among fontconfig's.
bool isInstalled(const QString &family)
{
    static QMutex lock;
    static QStringList installed;
    QMutexLocker locker(&lock);
    if (installed.isEmpty())
        installed = QFontDatabase::families();
    return installed.contains(family, Qt::CaseInsensitive);
}

} // namespace

void installFontSubstitutions()
{
    // IPAGothic advances every digit and the colon by the same half em, so the
    // clock keeps its width while it counts; the DejaVu fallback would not.
    QFont::insertSubstitutions(Face::PGothic, QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    QFont::insertSubstitutions(Face::Gothic, QStringList{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
    QFont::insertSubstitutions(Face::Arial, QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
}

QFont designFont(const QString &face, double points)
{
    // Asking for the installed stand-in directly spares Qt a fontconfig
    // fallback search for a name this system does not have, at every font.
    QString family = face;
    if (!isInstalled(face)) {
        const QStringList standIns = QFont::substitutes(face);
        const auto installed = std::find_if(standIns.begin(), standIns.end(), isInstalled);
        if (installed != standIns.end())
            family = *installed;
    }
    QFont f(family);
    f.setPointSizeF(points);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    if (face == Face::Gothic)
        f.setStyleHint(QFont::Monospace);
    return f;
}
