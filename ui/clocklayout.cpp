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

} // namespace

void layOutClock(Label *clock, const std::array<Label *, 3> &banners, float W, float H)
{
    clock->setFontSize(drawableSize(W / 4));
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
