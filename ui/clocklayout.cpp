#include "clocklayout.h"

#include "toolkit.h"

#include <algorithm>
#include <cmath>

namespace {

// Font sizes the toolkit can realise; the layout asks for W / 4 and D / 3
// points, which a minimised or enormous window would push outside this.
constexpr float MinFontPoints = 1.0f;
constexpr float MaxFontPoints = 4000.0f;

float drawableSize(float points)
{
    return std::isfinite(points) ? std::clamp(points, MinFontPoints, MaxFontPoints) : MinFontPoints;
}

// The clock's characters, "mm:ss", at W / 4 points. A longer text, from 100
// minutes on ("120:00"), is drawn smaller, as wide as those five would be.
constexpr qsizetype ClockCharacters = 5;

float clockPoints(float W, const QString &text)
{
    if (text.size() <= ClockCharacters)
        return W / 4;
    return W / 4 * float(ClockCharacters) / float(text.size());
}

} // namespace

void layOutClock(Label *clock, const std::array<Label *, 3> &banners, float W, float H)
{
    clock->setFontSize(drawableSize(clockPoints(W, clock->text())));
    clock->move(clock->x(), qRound(H / 6));
    clock->move(qRound((W - float(clock->width())) / 2), clock->y());
    clock->show();
    const float B = float(clock->height()) + float(clock->y());
    const float D = H - B;

    for (Label *b : banners) {
        b->move(b->x(), qRound(B));
        b->setFontSize(drawableSize(D / 3));
        b->move(qRound((W - float(b->width())) / 2), b->y());
    }
}
