#pragma once

#include "chromium.h"
#include "formfixture.h"
#include "toolkit.h"

#include <QElapsedTimer>
#include <QPalette>
#include <QString>
#include <QTest>

// What a page shows, in one comparable line: clock text and colour, then
// each shown banner, bottom up, with its background.
inline const QString PageFace = QStringLiteral(R"JS((() => {
  const hex = (c) => '#' + c.match(/\d+/g).slice(0, 3).map((n) => (+n).toString(16).padStart(2, '0')).join('');
  const clock = document.getElementById('clock');
  return [clock.textContent + hex(getComputedStyle(clock).color)]
    .concat([...document.querySelectorAll('#banners .banner')]
      .map((b) => b.textContent + hex(getComputedStyle(b).backgroundColor))).join('|');
})())JS");

// The remote's two buttons: caption and face colour of each.
inline const QString PageButtons = QStringLiteral(R"JS((() => {
  const hex = (c) => '#' + c.match(/\d+/g).slice(0, 3).map((n) => (+n).toString(16).padStart(2, '0')).join('');
  return ['StartReset', 'StopContinue'].map((id) => {
    const b = document.getElementById(id);
    return b.textContent + hex(getComputedStyle(b).backgroundColor);
  }).join('|');
})())JS");

// The same line for the window.
inline QString windowFace(FormFixture &f)
{
    const auto colourOf = [](const QWidget *w, QPalette::ColorRole role) { return w->palette().color(role).name(); };
    QStringList parts{f.text("Label3") + colourOf(f.find("Label3"), QPalette::WindowText)};
    for (const char *banner : {"Label15", "Label17", "Label9"}) { // bottom up, as the window stacks them
        if (f.shown(banner))
            parts << f.text(banner) + colourOf(f.find(banner), QPalette::Window);
    }
    return parts.join(QLatin1Char('|'));
}

inline QString windowButtons(FormFixture &f)
{
    const auto faceOf = [&f](const char *name) {
        return f.text(name) + toQColor(f.find<Button>(name)->faceColour()).name();
    };
    return faceOf("Command1") + QLatin1Char('|') + faceOf("Command3");
}

// The window's own timer keeps ticking while this waits, so the page is
// compared with what the window shows at each look.
inline bool pageShowsWindow(Chromium &browser, FormFixture &f, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (browser.evaluate(PageFace).toString() == windowFace(f))
            return true;
        QTest::qWait(10);
    }
    return false;
}
