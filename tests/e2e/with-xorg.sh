#!/usr/bin/env bash
# Runs a command on a headless Xorg server (dummy driver) with two monitors:
# DUMMY0, 1920x1080 at 0,0, and "Right", 1280x800 at 1920,0. The command finds
# the server in DISPLAY and can unplug and plug "Right" with
#   xrandr --delmonitor Right
#   xrandr --setmonitor Right 1280/338x800/211+1920+0 none
#
#   with-xorg.sh COMMAND [ARGS...]
#
# Where Xorg cannot start for a user other than root (it is not installed, or
# the system lets only root start it), the test is skipped (exit 77) with a
# loud message. As root, or with TAVRIN_REQUIRE_XORG set as scripts/test.sh
# sets it, a server that does not start is a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xorg=
cleanup() {
    if [[ -n "$xorg" ]]; then
        kill "$xorg" 2>/dev/null || true
        wait "$xorg" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

cannot_start() {
    echo "with-xorg.sh: $1" >&2
    [[ -f "$work/Xorg.log" ]] && grep -E '\(EE\)' "$work/Xorg.log" >&2 || true
    if [[ $(id -u) -ne 0 && -z "${TAVRIN_REQUIRE_XORG:-}" ]]; then
        echo "************************************************************************" >&2
        echo "SKIPPED: the two-monitor tests need a headless Xorg, which did not start." >&2
        echo "************************************************************************" >&2
        exit 77
    fi
    exit 1
}

command -v Xorg >/dev/null && command -v xrandr >/dev/null \
    || cannot_start "Xorg or xrandr is missing (scripts/deps.sh --test installs them)"

mkdir "$work/conf.d"
cp "$here/xorg-dummy.conf" "$work/xorg.conf"
# -displayfd: the server takes a free display and writes its number.
Xorg -displayfd 3 -noreset -nolisten tcp -config "$work/xorg.conf" -configdir "$work/conf.d" \
    -logfile "$work/Xorg.log" 3>"$work/display" >/dev/null 2>&1 &
xorg=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xorg" 2>/dev/null || cannot_start "Xorg ended at start"
    sleep 0.1
done
[[ -s "$work/display" ]] || cannot_start "Xorg did not report a display within 10 s"
export DISPLAY=":$(head -n 1 "$work/display" | tr -d '[:space:]')"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
xrandr --output DUMMY0 --mode 1920x1080 --pos 0x0
xrandr --fb 3200x1080
xrandr --setmonitor Right 1280/338x800/211+1920+0 none
"$@"
