/*
 * Searches the screen list twice, by preferred name and then in list order, with one overlap test
 * for both.
 */
#include "screenchoice.h"

#include <algorithm>

int chooseViewScreen(const QVector<ScreenInfo> &screens, const QRect &mainScreen, const QString &preferred)
{
    // Screens side by side share no pixel: x 0 to 1919 and x from 1920 are clear.
    const auto clear = [&](const ScreenInfo &s) { return !s.geometry.intersects(mainScreen); };
    const auto chosen = std::find_if(screens.begin(), screens.end(),
                                     [&](const ScreenInfo &s) { return s.name == preferred && clear(s); });
    // An empty preference must not select a screen whose name is empty.
    if (!preferred.isEmpty() && chosen != screens.end())
        return int(chosen - screens.begin());
    const auto first = std::find_if(screens.begin(), screens.end(), clear);
    return first == screens.end() ? -1 : int(first - screens.begin());
}
