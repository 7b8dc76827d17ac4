/*
 * Turns a press of either run button into changes of the timer state and the panel. The captions
 * choose the branch and sw gates the first button, so a handler relies on the two agreeing when it
 * is entered. The returned Press tells the caller whether anything changed.
 */
#include "runcontrol.h"

namespace {

BannerVisibility continueBanner(const TimerState &state)
{
    // Strict tests: a count equal to a boundary keeps the earlier phase's
    // banner; the next tick draws that count and switches it.
    const Checked16 total = totalEnd(state);
    // An empty total skips this test, and the talk boundary still decides.
    if (total && state.t > *total)
        return {false, false, true};
    const Checked16 talk = talkEnd(state);
    if (talk && state.t > *talk)
        return {false, true, false};
    return {true, false, false};
}

// Shows the banners set in `shown` and leaves the others as they are.
void showBanners(BannerVisibility &banners, const BannerVisibility &shown)
{
    banners.talk = banners.talk || shown.talk;
    banners.discussion = banners.discussion || shown.discussion;
    banners.over = banners.over || shown.over;
}

} // namespace

Press Command1_Click(TimerState &state, RunPanel &panel)
{
    // A running clock cannot be reset: Stop has to clear sw first.
    if (state.sw != 0)
        return Press::Ignored;
    Press press = Press::Acted;
    if (panel.caption1 == Caption::Reset) {
        panel.caption1 = Caption::Start;
        panel.face3 = InactiveColor;
        panel.face4 = ActiveColor;
        state.t = 0;
        panel.banners = {true, false, false};
        press = Press::ActedRedraw;
    } else {
        panel.caption1 = Caption::Reset;
        panel.face1 = InactiveColor;
        panel.face3 = ActiveColor;
        panel.face4 = InactiveColor;
        state.sw = 1;
        state.t = 0;
    }
    panel.caption3 = Caption::Stop;
    return press;
}

Press Command3_Click(TimerState &state, RunPanel &panel)
{
    if (isReady(panel.caption1))
        return Press::Ignored;
    if (panel.caption3 == Caption::Stop) {
        panel.caption3 = Caption::Continue;
        panel.face1 = ActiveColor;
        // The count is left alone, so Continue resumes from the second at which Stop came.
        state.sw = 0;
        panel.banners = {false, false, false};
    } else {
        panel.caption3 = Caption::Stop;
        panel.face1 = InactiveColor;
        state.sw = 1;
        showBanners(panel.banners, continueBanner(state));
    }
    return Press::Acted;
}

bool isReady(const QString &caption1)
{
    // Compares the design's caption, so the text from captionShown() must not be passed here.
    return caption1 == Caption::Start;
}

QString captionShown(const QString &caption)
{
    // Without a translation the lookup returns its source text, so the design's caption is shown.
    return QCoreApplication::translate("Caption", caption.toUtf8().constData());
}
