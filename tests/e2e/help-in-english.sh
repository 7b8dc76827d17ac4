#!/usr/bin/env bash
# The real program in English under Xvfb with openbox: "?" opens the English
# help beside the Japanese one, in a viewer process started in English whose
# window says so, and a second press brings the same viewer forward.
#   help-in-english.sh PATH-TO-TAVRIN
set -euo pipefail

fail() { echo "$*" >&2; exit 1; }

if [[ ${1-} != --in-session ]]; then
    tavrin=$(readlink -f "$1")
    here=$(dirname "$(readlink -f "$0")")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$here/../../assets/Tavrin.HLP" "$here/../../assets/Tavrin-en.HLP" "$work/"
    (cd "$work" && xvfb-run -a -s "-screen 0 1280x800x24" "$here/help-in-english.sh" --in-session "$tavrin" "$here/x11.sh")
    echo "1 passed, 0 failed"
    exit 0
fi

# ---- inside the X session, in the work folder ----
tavrin=$2
source "$3"
start_wm
QT_QPA_PLATFORM=xcb "$tavrin" --language=en >/dev/null 2>&1 &
app=$!
viewer=
trap 'kill $viewer "$app" 2>/dev/null || true' EXIT

press_help() { xdotool mousemove --window "$timer" 496 46 click 1; sleep 0.3; }

timer=$(window_id "Tavrin +ver")
wait_settled "$timer"
press_help
window=$(window_id "^Tavrin Help$")
viewer=$(xdotool getwindowpid "$window")
[[ "$viewer" != "$app" ]] || fail "the help shows in the timer's own process"
args=$(tr '\0' '\n' <"/proc/$viewer/cmdline")
grep -qxF -- "--help-viewer=$PWD/Tavrin.HLP" <<<"$args" || fail "the viewer was started with: $args"
grep -qxF -- "--language=en" <<<"$args" || fail "the viewer was not told the timer's language: $args"
[[ -z $(xdotool search --onlyvisible --name "ヘルプ" 2>/dev/null) ]] || fail "a window says ヘルプ"

press_help
sleep 1
[[ $(xdotool search --onlyvisible --name "^Tavrin Help$" | wc -l) == 1 ]] || fail "a second viewer opened"
[[ "$(xdotool getwindowpid "$(window_id "^Tavrin Help$")")" == "$viewer" ]] || fail "the viewer was replaced"
