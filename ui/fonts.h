#pragma once

#include <QFont>
#include <QString>

// The design's faces, asked for by name. They are Windows fonts; on other
// systems installFontSubstitutions() maps them onto installed stand-ins.
namespace Face {
inline const QString PGothic = QStringLiteral("ＭＳ Ｐゴシック"); // proportional
inline const QString Gothic = QStringLiteral("ＭＳ ゴシック");    // fixed pitch, the clock
inline const QString Arial = QStringLiteral("Arial");
} // namespace Face

void installFontSubstitutions();

// A font of normal weight, upright, at a point size that may be fractional.
QFont designFont(const QString &face, double points);
