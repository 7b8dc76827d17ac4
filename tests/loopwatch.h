#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

// Runs the event loop for `ms` with a 20 ms beat and returns the longest
// gap between two beats: how long the thread that runs the clock stood
// still. `at` is called at each beat with the time since the start.
inline qint64 longestGapWhileRunning(int ms, const std::function<void(qint64)> &at = {})
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(20);
    QEventLoop loop;
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (at)
            at(now);
        if (now >= ms)
            loop.quit();
    });
    beat.start();
    loop.exec();
    return longest;
}
