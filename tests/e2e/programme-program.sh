#!/usr/bin/env bash
# A session's programme on the real program, on the two-monitor Xorg of
# with-xorg.sh, under a window manager, with the speaker screen on the right
# monitor, the browser view on a loopback port and the talk log on: the
# programme named on the command line, a step to its second talk, that talk's
# minutes in the boxes, Start, the speaker's name on the speaker screen, the
# title and the next talk on the view page in headless Chromium, and the
# title in the log line after Reset. (That the window without a programme
# draws exactly what it drew before is shown in the window's own tests, where
# both pictures come from the same machine's fonts.)
# The widgets' texts are read from outside the process over the
# accessibility bus (widgets.py), on a session bus of its own:
#   with-xorg.sh dbus-run-session -- programme-program.sh TAVRIN PAGEPROBE
set -euo pipefail
tavrin=$(readlink -f "$1")
pageprobe=$(readlink -f "$2")
here=$(dirname "$(readlink -f "$0")")
source "$here/x11.sh"
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "programme-program.sh: $*" >&2
    [[ -f "$work/run/tavrin.log" ]] && sed 's/^/  tavrin: /' "$work/run/tavrin.log" >&2
    exit 1
}

wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds
    local tries=$(( $1 * 10 )); shift
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
widgets() { "$here/widgets.py" "$app"; }
main_window='Tavrin   ver\. 1\.3$'
# shows WINDOW-REGEX ROLE TEXT: a widget of that role in that window shows
# TEXT in its name or its contents.
shows() {
    widgets | awk -F'\t' -v w="$1" -v r="$2" -v t="$3" \
        '$1 ~ w && $2 == r && (index($3, t) || index($4, t)) { found = 1 } END { exit !found }'
}
# box N: the contents of the window's Nth text box, in the order of the tree.
box() { widgets | awk -F'\t' -v w="$main_window" -v n="$1" '$1 ~ w && $2 == "text" && ++i == n { print $4 }'; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
settings() { # settings DIR: one minute of talk, one of discussion, elapsed time shown
    printf '1,1,0\r\n0\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n' >"$1/Tavrin.cfg"
    printf '\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n' >>"$1/Tavrin.cfg"
    printf '\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n' >>"$1/Tavrin.cfg"
}
# main_window_id: the program's window once it is mapped; fails at once when
# the program has ended (a refused option, say).
main_window_id() {
    local wid
    for _ in $(seq 1200); do
        kill -0 "$app" 2>/dev/null || return 1
        wid=$(xdotool search --onlyvisible --name "$main_window" 2>/dev/null | head -n 1) || true
        [[ -n "$wid" ]] && { echo "$wid"; return 0; }
        sleep 0.05
    done
    return 1
}
start_tavrin() { # start_tavrin DIR ARGS...: sets $app
    local dir=$1; shift
    (cd "$dir" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$tavrin" "$@" >"$dir/tavrin.log" 2>&1) &
    app=$!
    pids+=("$app")
}

start_wm
"$here/widgets.py" 0 >/dev/null # starts the accessibility bus before the program looks for it
# Three talks; the second one's title holds a comma and quotes, as titles do.
mkdir "$work/run"
settings "$work/run"
printf '[speaker]\nopen=true\n\n[log]\nenabled=true\n' >"$work/run/Tavrin-options.ini"
cat >"$work/run/session.csv" <<'EOF'
番号,開始,題目,発表者,所属,口演,討論
B-2-01,9:30,小型衛星の姿勢制御,佐藤 一郎,東西大学,12,3
B-2-02,9:45,"雑音に強い音声認識, その""現場""での評価",鈴木 花子,北南工業大学,25,5
B-2-03,10:15,海洋観測ブイの電源設計,高橋 次郎,中央研究所,12,3
EOF
port=$(free_port)
start_tavrin "$work/run" --programme session.csv --serve="$port"
main=$(main_window_id) || fail "no window with the programme"
wait_settled "$main"
window_id "話者用画面" >/dev/null || fail "the speaker screen did not open"
wait_for 10 shows "$main_window" label '小型衛星の姿勢制御' || fail "the strip does not name the first talk: $(widgets)"

xdotool windowactivate --sync "$main"
xdotool key n # the next talk, in Ready
wait_for 5 shows "$main_window" label '雑音に強い音声認識' || fail "the strip does not name the second talk: $(widgets)"
[[ "$(box 1) $(box 2)" == "25 5" ]] || fail "the boxes hold $(box 1) and $(box 2), not the second talk's 25 and 5"

xdotool key Next # PageDown: Start
wait_for 5 shows '話者用画面' label '鈴木 花子' || fail "the speaker screen does not name the speaker: $(widgets)"
page="http://127.0.0.1:$port/"
"$pageprobe" "$page" \
    "document.body.innerText.includes('雑音に強い音声認識, その\"現場\"での評価') && document.body.innerText.includes('海洋観測ブイの電源設計')" \
    10 >"$work/page.txt" 2>&1 || fail "the view page does not show the title and the next talk: $(cat "$work/page.txt")"

xdotool key Next # Stop
xdotool key Prior # PageUp: Reset
log="$work/run/Tavrin-log.csv"
wait_for 5 test -s "$log" || fail "no log line after Reset"
line=$(tail -n 1 "$log" | tr -d '\r')
# Its minutes, some running seconds, none over, one stop, then the talk.
[[ "$line" == *,25,5,*,0,1,リセット,B-2-02,'"雑音に強い音声認識, その""現場""での評価",鈴木 花子' ]] \
    || fail "the log line is $line"
kill "$app"

echo "1 passed, 0 failed"
