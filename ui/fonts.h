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

// The window's default font for a caption in Japanese. The default face has
// no Japanese glyphs, and for them the system falls back to the fixed-pitch
// Gothic stand-in; naming that face directly draws the same pixels without a
// fallback search at the first paint.
QFont defaultFontForJapanese(const QFont &windowDefault);
