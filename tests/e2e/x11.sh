# Sourced by the end-to-end tests and the screenshot script, inside a real X
# session (Xvfb) with a window manager. Every wait is bounded, and each one
# waits for the thing itself rather than for a time that an idle machine
# happens to need.

# start_wm: starts openbox and waits until it has taken the screen, so that
# the windows mapped after it are managed from the start. On a loaded fresh
# machine an openbox started beside several others has been seen never to
# take its screen: one that has not in 20 s is stopped and started again,
# three times at most, and what it said is shown when none did.
start_wm() {
    local log try pid
    log=$(mktemp)
    for try in 1 2 3; do
        openbox >>"$log" 2>&1 &
        pid=$!
        for _ in $(seq 200); do
            if [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; then
                rm -f "$log"
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    echo "the window manager did not start: $(tail -n 3 "$log")" >&2
    rm -f "$log"
    return 1
}

# window_id TITLE-REGEX: the id of the first visible window whose title
# matches, once one is mapped (up to 60 s: a loaded machine can take long to
# start a program).
window_id() {
    local wid
    for _ in $(seq 1200); do
        wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [[ -n "$wid" ]] && { echo "$wid"; return 0; }
        sleep 0.05
    done
    echo "no window titled $1 appeared" >&2
    return 1
}

# wait_settled WID: until the window manager has placed and sized the window
# (maximised, when it asked to be) and its geometry stays put (up to 30 s).
wait_settled() {
    local last= now same=0
    for _ in $(seq 300); do
        now=$(xdotool getwindowgeometry "$1" 2>/dev/null | tr -d '\n') || true
        if [[ -n "$now" && "$now" == "$last" ]]; then
            same=$((same + 1))
            [[ $same -ge 3 ]] && return 0
        else
            same=0
        fi
        last=$now
        sleep 0.1
    done
    echo "window $1 did not settle" >&2
    return 1
}

# wait_exit PID: until the process has ended (up to 30 s).
wait_exit() {
    for _ in $(seq 300); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# close_window WID: what the close box does, through the window manager:
# the window is made active first, and only then gets Alt+F4.
close_window() {
    xdotool windowactivate --sync "$1"
    xdotool key alt+F4
}

# stacking_index WID: the place of the window in the window manager's
# stacking order, bottom first; empty when it is not listed.
stacking_index() {
    local hex
    hex=$(printf '0x%x' "$1")
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' | tr -d ' ' \
        | grep -n -x -i "$hex" | cut -d: -f1
}
