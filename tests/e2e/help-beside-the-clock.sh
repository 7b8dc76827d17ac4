#!/usr/bin/env bash
# Starts the real program under Xvfb with openbox in a folder whose help file
# is hostile: images of /dev/zero and of a FIFO, links to the FIFO, to
# /etc/passwd, to a huge table and to 200 000 nested elements. Opens the help
# while the clock runs and checks that the clock goes on, that the timer's
# memory stays put, that the viewer is a process of its own that follows
# only the link inside the help folder and does not keep a core busy, that a
# second press brings the same viewer forward, and that the viewer stays
# open after Exit has ended the timer.
#   help-beside-the-clock.sh PATH-TO-TAVRIN
set -euo pipefail

fail() { echo "$*" >&2; exit 1; }

if [[ ${1-} != --in-session ]]; then
    tavrin=$(readlink -f "$1")
    x11=$(dirname "$(readlink -f "$0")")/x11.sh
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkfifo "$work/fifo"
    cat >"$work/Tavrin.HLP" <<'HTML'
<html><head><title>目次</title></head><body>
<p>画像 <img src="file:///dev/zero"> <img src="/dev/zero"> <img src="fifo"></p>
<p><a href="fifo">FIFO</a> <a href="file:///etc/passwd">passwd</a>
<a href="table.html">表</a> <a href="deep.html">入れ子</a> <a href="page2.html">次へ</a></p>
</body></html>
HTML
    printf '<html><head><title>二ページ目</title></head><body><p>二ページ目です</p></body></html>' >"$work/page2.html"
    python3 -c 'import sys; sys.stdout.write("<table><tr>" + "<td colspan=1000>x" * 3000 + "</table>")' >"$work/table.html"
    python3 -c 'import sys; sys.stdout.write("<b>" * 200000)' >"$work/deep.html"
    (cd "$work" && xvfb-run -a -s "-screen 0 1280x800x24" "$0" --in-session "$tavrin" "$x11")
    [[ -f "$work/Tavrin.cfg" ]] || fail "Exit wrote no Tavrin.cfg"
    echo "1 passed, 0 failed"
    exit 0
fi

# ---- inside the X session, in the work folder ----
tavrin=$2
source "$3"
start_wm
QT_QPA_PLATFORM=xcb "$tavrin" >/dev/null 2>&1 &
app=$!
viewer=
trap 'kill $viewer "$app" 2>/dev/null || true' EXIT

rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
clock_shot() { import -window root -crop 1280x500+0+150 +repage "$1"; }
press() { xdotool mousemove --window "$timer" "$1" 46 click 1; sleep 0.3; }
title_is() { # title_is TITLE: waits until the viewer shows that title
    for _ in $(seq 30); do
        [[ "$(xdotool getwindowname "$window")" == "$1" ]] && return 0
        sleep 0.1
    done
    fail "the viewer shows \"$(xdotool getwindowname "$window")\" instead of \"$1\""
}

timer=$(window_id "Tavrin   ver. 1.3")
wait_settled "$timer"
press 351 # Start
before=$(rss_kb "$app")
press 496 # ?
window=$(window_id "Tavrin ヘルプ")
wait_settled "$window"
viewer=$(xdotool getwindowpid "$window")
[[ "$viewer" != "$app" ]] || fail "the help shows in the timer's own process"
title_is "目次 - Tavrin ヘルプ"

# Out of the clock's way, for the screenshots below.
xdotool windowmove "$window" 1000 650
clock_shot "$PWD/clock1.png"
sleep 2
clock_shot "$PWD/clock2.png"
cmp -s clock1.png clock2.png && fail "the clock stood still while the help was open"
kill -0 "$app" || fail "the timer died"
after=$(rss_kb "$app")
(( after - before < 30000 )) || fail "the timer grew from $before kB to $after kB"

# The links in order with the keyboard: FIFO, passwd, table and nesting are
# refused and the contents page stays; the page beside it opens.
xdotool windowactivate --sync "$window"
sleep 0.3
for _ in 1 2 3 4; do
    xdotool key --window "$window" Tab Return
    sleep 0.3
    title_is "目次 - Tavrin ヘルプ"
done
xdotool key --window "$window" Tab Return
title_is "二ページ目 - Tavrin ヘルプ"
ticks=$(cpu_ticks "$viewer")
(( ticks < 3 * $(getconf CLK_TCK) )) || fail "the viewer used $ticks ticks of processor time"

# A second press brings the same viewer forward with the contents.
press 496
title_is "目次 - Tavrin ヘルプ"
[[ $(xdotool search --onlyvisible --name "Tavrin ヘルプ" | wc -l) == 1 ]] || fail "a second viewer opened"
[[ "$(xdotool getwindowpid "$(window_id "Tavrin ヘルプ")")" == "$viewer" ]] || fail "the viewer was replaced"
(( $(stacking_index "$window") > $(stacking_index "$timer") )) || fail "the viewer did not come forward"

press 431 # Stop
press 351 # Reset
press 563 # Exit
wait_exit "$app" || fail "the timer did not end at Exit"
sleep 0.5
kill -0 "$viewer" 2>/dev/null || fail "the viewer ended with the timer"
[[ -n $(xdotool search --onlyvisible --name "Tavrin ヘルプ") ]] || fail "the help window closed with the timer"
rm -f clock1.png clock2.png
