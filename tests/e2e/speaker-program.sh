#!/usr/bin/env bash
# The real program on the two-monitor Xorg of with-xorg.sh, under a window
# manager, driven with xdotool: F2 opens the speaker screen full screen on the
# monitor the window is not on, the keyboard stays with the main window,
# PageDown starts the clock, and unplugging that monitor closes the speaker
# screen while the program runs on.
#   with-xorg.sh speaker-program.sh PATH-TO-TAVRIN [SCREENSHOT.png]
set -euo pipefail
tavrin=$(readlink -f "$1")
shot=${2:-}
source "$(dirname "$(readlink -f "$0")")/x11.sh"
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "speaker-program.sh: $*" >&2; exit 1; }

wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds
    local tries=$(( $1 * 10 )); shift
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
geometry_of() { xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | cut -d= -f2 | tr '\n' ' '; }
mapped() { xwininfo -id "$1" | grep -q 'IsViewable'; }

start_wm
# One minute of talk, one of discussion, elapsed time shown.
printf '1,1,0\r\n0\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n' >"$work/Tavrin.cfg"
printf '\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n' >>"$work/Tavrin.cfg"
printf '\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n' >>"$work/Tavrin.cfg"
(cd "$work" && exec "$tavrin" >"$work/tavrin.log" 2>&1) &
app=$!
pids+=($app)

main=$(window_id "Tavrin   ver. 1.3")
wait_settled "$main"
xdotool windowactivate --sync "$main"
xdotool key F2
speaker=$(window_id "話者用画面") || fail "F2 opened no speaker screen"
on_right() { [[ "$(geometry_of "$speaker")" == "1920 0 1280 800 " ]]; }
wait_for 5 on_right || fail "the speaker screen is at $(geometry_of "$speaker"), not full screen on Right"
[[ "$(xdotool getactivewindow)" == "$main" ]] || fail "the speaker screen took the focus"
wait_for 5 grep -q '^open=true' "$work/Tavrin-options.ini" || fail "the open speaker screen was not remembered"

xdotool key Next # PageDown: Start
sleep 1.5
# The speaker screen counts: two pictures of it a second and a bit apart differ.
import -window "$speaker" "$work/a.png"
sleep 1.2
import -window "$speaker" "$work/b.png"
changed=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
[[ "$changed" =~ ^[0-9]+$ && "$changed" -gt 0 ]] || fail "PageDown did not start the clock (changed pixels: $changed)"
if [[ -n "$shot" ]]; then
    import -window root -crop 3200x1080+0+0 -resize 50% "$shot"
fi

xrandr --delmonitor Right
gone() { ! mapped "$speaker"; }
wait_for 5 gone || fail "the speaker screen stayed after its monitor went"
kill -0 "$app" || fail "the program ended when the monitor went"
xrandr --setmonitor Right 1280/338x800/211+1920+0 none
sleep 1
mapped "$speaker" && fail "the speaker screen came back by itself"
kill -0 "$app" || fail "the program ended when the monitor came back"
echo "1 passed, 0 failed"
