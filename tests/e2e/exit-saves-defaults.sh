#!/usr/bin/env bash
# Starts the real program under Xvfb in an empty folder, clicks Exit with
# xdotool and checks the settings file it wrote, byte for byte. Then checks
# that the close box saves nothing.
#   exit-saves-defaults.sh PATH-TO-TAVRIN
set -euo pipefail
tavrin=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

x11=$(dirname "$(readlink -f "$0")")/x11.sh

run_in_xvfb() { # run_in_xvfb DIR ACTION
    local dir=$1 action=$2
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        set -euo pipefail
        source "$2"
        start_wm
        QT_QPA_PLATFORM=xcb "$0" >/dev/null 2>&1 &
        app=$!
        wid=$(window_id "Tavrin   ver. 1.3") || { kill "$app"; exit 1; }
        wait_settled "$wid" || { kill "$app"; exit 1; }
        case "$1" in
            exit) xdotool mousemove --window "$wid" 563 46 click 1 ;;
            close) close_window "$wid" ;;  # closed by the window manager
        esac
        wait_exit "$app" && exit 0
        echo "the program did not end after $1" >&2
        kill "$app"
        exit 1
    ' "$tavrin" "$action" "$x11")
}

expected=$(printf '8,2,1\r\n1\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n' | od -An -tx1)

mkdir "$work/exit"
run_in_xvfb "$work/exit" exit
[[ -f "$work/exit/Tavrin.cfg" ]] || { echo "Exit wrote no Tavrin.cfg" >&2; exit 1; }
actual=$(od -An -tx1 "$work/exit/Tavrin.cfg")
if [[ "$actual" != "$expected" ]]; then
    echo "Tavrin.cfg differs from the default file:" >&2
    echo "$actual" >&2
    exit 1
fi

mkdir "$work/close"
run_in_xvfb "$work/close" close
if [[ -e "$work/close/Tavrin.cfg" ]]; then
    echo "the close box saved a settings file" >&2
    exit 1
fi
echo "1 passed, 0 failed"
