#include "fonts.h"

#include <QStringList>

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
    QFont f(face);
    f.setPointSizeF(points);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    if (face == Face::Gothic)
        f.setStyleHint(QFont::Monospace);
    return f;
}
