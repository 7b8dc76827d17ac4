#!/usr/bin/env bash
# Runs the real program under Xvfb with openbox and checks that its notices
# are seen: the one about an unreadable settings file, made while the window
# is still being built, and a later one (Exit that cannot save). Each must be
# a window of the timer's window (WM_TRANSIENT_FOR), stacked above it in the
# window manager's order, in the window's top right corner, clear of the
# middle of the clock.
#   notices-above-window.sh PATH-TO-TAVRIN
set -euo pipefail
tavrin=$(readlink -f "$1")
x11=$(dirname "$(readlink -f "$0")")/x11.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_notice() { # check_notice DIR ACTION
    (cd "$1" && xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        set -euo pipefail
        source "$2"
        start_wm
        QT_QPA_PLATFORM=xcb "$0" >/dev/null 2>&1 &
        app=$!
        trap "kill $app 2>/dev/null || true" EXIT
        main=$(window_id "Tavrin   ver. 1.3")
        wait_settled "$main"
        [[ "$1" == exit ]] && xdotool mousemove --window "$main" 563 46 click 1
        notice=$(window_id "^学会タイマー Tavrin$")
        wait_settled "$notice"
        fail() { echo "$1: $2" >&2; exit 1; }
        transient=$(xprop -id "$notice" WM_TRANSIENT_FOR | sed -n "s/.*window id # //p")
        [[ $((transient)) -eq $main ]] || fail "$1" "the notice is not a window of the timer window ($transient)"
        below=$(stacking_index "$main"); above=$(stacking_index "$notice")
        [[ -n "$below" && -n "$above" && $above -gt $below ]] \
            || fail "$1" "the notice is stacked under the timer window ($above <= $below)"
        eval "$(xdotool getwindowgeometry --shell "$main" | sed "s/^/M/")"
        eval "$(xdotool getwindowgeometry --shell "$notice" | sed "s/^/N/")"
        (( NX + NWIDTH <= MX + MWIDTH && NY >= MY && NY < MY + MHEIGHT / 6 )) \
            || fail "$1" "the notice is not in the top right corner ($NX,$NY ${NWIDTH}x$NHEIGHT in $MX,$MY ${MWIDTH}x$MHEIGHT)"
        (( NY + NHEIGHT < MY + MHEIGHT / 2 )) || fail "$1" "the notice covers the middle of the clock"
        kill -0 "$app" || fail "$1" "the program ended"
    ' "$tavrin" "$2" "$x11")
}

mkdir "$work/unreadable"
printf 'not a settings file\r\n' > "$work/unreadable/Tavrin.cfg"
check_notice "$work/unreadable" start

mkdir -p "$work/unsaved/Tavrin.cfg" # a folder by that name: Exit cannot save
check_notice "$work/unsaved" exit
echo "2 passed, 0 failed"
