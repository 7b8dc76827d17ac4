#!/usr/bin/env bash
# The programme window's placement on a real X server under openbox, which
# frames the windows and gives the focus: the clock's window maximised on a
# full HD screen and on one of the window's design size (632x407), the
# programme window never over the clock and shown without taking the focus.
#   programme-window.sh PATH-TO-tst_programmewindow
set -euo pipefail
test=$(readlink -f "$1")
x11=$(dirname "$(readlink -f "$0")")/x11.sh
for row in "1920x1080:full HD" "632x407:the design's size"; do
    size=${row%%:*}
    name=${row#*:}
    xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
        set -euo pipefail
        source "$1"
        start_wm
        QT_QPA_PLATFORM=xcb "$0" "neverOverTheClock:$2"
    ' "$test" "$x11" "$name"
done
echo "passed"
