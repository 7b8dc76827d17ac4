#!/usr/bin/env bash
# Runs the real program with --serve under Xvfb at 1280x800 (a usual
# projector) with openbox, where the maximised window leaves no free place
# beside the clock. The addresses window must be seen: shown, not minimised,
# a window of the timer's window (WM_TRANSIENT_FOR) that a click on the
# clock does not bury; over the clock while it is ready, and once it runs
# clear of the clock and of the controls, in the free part of the top strip;
# whole again after Reset. With "en", the same in English, whose texts make
# the window wider.
#   addresses-small-screen.sh PATH-TO-TAVRIN [en]
set -euo pipefail
tavrin=$(readlink -f "$1")
x11=$(dirname "$(readlink -f "$0")")/x11.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '[web]\naddress=127.0.0.1\n' >"$work/Tavrin-options.ini"
title="ブラウザ表示のアドレス"
if [[ "${2:-}" == en ]]; then
    printf '[interface]\nlanguage=en\n' >>"$work/Tavrin-options.ini"
    title="Browser view addresses"
fi

cd "$work"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    title=$3
    source "$1"
    start_wm
    QT_QPA_PLATFORM=xcb "$0" --serve="$2" >/dev/null 2>&1 &
    app=$!
    trap "kill $app 2>/dev/null || true" EXIT
    fail() { echo "FAIL: $1" >&2; exit 1; }
    main=$(window_id "Tavrin   ver. 1.3")
    wait_settled "$main"
    addresses=$(window_id "^$title$")
    wait_settled "$addresses"
    eval "$(xdotool getwindowgeometry --shell "$main" | sed "s/^/M/")"

    seen() { # seen WHEN: shown, not minimised, above the timer window and its own
        local state transient below above
        state=$(xprop -id "$addresses" _NET_WM_STATE)
        [[ "$state" != *_NET_WM_STATE_HIDDEN* ]] || fail "$1: the addresses window is minimised"
        [[ -n "$(xdotool search --onlyvisible --name "^$title$")" ]] || fail "$1: not shown"
        transient=$(xprop -id "$addresses" WM_TRANSIENT_FOR | sed -n "s/.*window id # //p")
        [[ -n "$transient" && $((transient)) -eq $main ]] || fail "$1: not a window of the timer window ($transient)"
        below=$(stacking_index "$main"); above=$(stacking_index "$addresses")
        [[ -n "$below" && -n "$above" && $above -gt $below ]] || fail "$1: under the timer window ($above <= $below)"
        eval "$(xdotool getwindowgeometry --shell "$addresses" | sed "s/^/A/")"
    }
    click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
    geometry() { xdotool getwindowgeometry "$addresses" 2>/dev/null | tr -d "\n"; }
    settle() { # settle BEFORE: until the window has changed from BEFORE and stays put
        for _ in $(seq 100); do [[ "$(geometry)" != "$1" ]] && break; sleep 0.1; done
        wait_settled "$addresses"
    }

    seen "ready"
    # The clock is ready: the window may stand over it, with both codes.
    clockTop=$((MY + MHEIGHT / 6))
    wide=$AWIDTH
    click $((MWIDTH / 2)) $((MHEIGHT / 2)) # on the clock
    sleep 0.5
    seen "ready, after a click on the clock"

    before=$(geometry)
    click 351 46 # Start
    settle "$before"
    seen "running"
    clear() {
        (( AY + AHEIGHT <= clockTop )) || fail "$1: over the clock (${AWIDTH}x$AHEIGHT+$AX+$AY, clock from y=$clockTop)"
        (( AX >= MX + 600 )) || fail "$1: over the buttons (${AWIDTH}x$AHEIGHT+$AX+$AY)"
    }
    clear "running"
    click $((MWIDTH / 2)) $((MHEIGHT / 2))
    sleep 0.5
    seen "running, after a click on the clock"
    clear "running, after a click on the clock"

    click 431 46 # Stop
    sleep 0.3
    before=$(geometry)
    click 351 46 # Reset
    settle "$before"
    seen "ready again"
    (( AWIDTH == wide )) || fail "ready again: not the whole window (${AWIDTH} wide, $wide before)"
    kill -0 "$app" || fail "the program ended"
' "$tavrin" "$x11" "$port" "$title"
echo "passed"
