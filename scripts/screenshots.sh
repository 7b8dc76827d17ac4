#!/usr/bin/env bash
# Takes the two screenshots in docs/: the window ready to start, and a run
# past the total end. Runs the real program under Xvfb with a one-minute talk
# and no discussion, so the second shot comes after about two minutes. Then
# the pictures of a session's programme (the strip, the speaker screen naming
# the speaker, the programme window) and of the window in Japanese and in
# English at 632x407 and 1920x1080, which need a build with the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
tavrin=$(readlink -f build/app/tavrin)
docs=$(readlink -f docs)
x11=$(readlink -f tests/e2e/x11.sh)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1,0,0\r\n1\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n' > "$work/Tavrin.cfg"
printf '\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n' >> "$work/Tavrin.cfg"
printf '\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n' >> "$work/Tavrin.cfg"
root=$(pwd)
cd "$work"
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    set -euo pipefail
    source "$2"
    start_wm
    "$0" >/dev/null 2>&1 &
    wid=$(window_id "Tavrin   ver. 1.3")
    wait_settled "$wid"
    import -window root "$1/screenshot-ready.png"
    xdotool mousemove --window "$wid" 351 46 click 1   # Start
    sleep 126
    import -window root "$1/screenshot-over.png"
' "$tavrin" "$docs" "$x11"
cmake --build "$root/build" --target talk-pictures programme-pictures window-pictures
