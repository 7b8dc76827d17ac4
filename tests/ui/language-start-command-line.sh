#!/usr/bin/env bash
# The real program's language at start-up, read off its window's title: the
# desktop's English in a new folder (and kept in the options file), Japanese
# in a folder where the timer has been used (Tavrin.cfg there) whatever the
# desktop, and the options file's choice over the desktop's language.
#   language-start-command-line.sh PATH-TO-TAVRIN
set -euo pipefail
tavrin=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/new" "$work/used" "$work/chosen"
printf '8,2,1\r\n1\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n' >"$work/used/Tavrin.cfg"
printf '\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n' >>"$work/used/Tavrin.cfg"
printf '\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n' >>"$work/used/Tavrin.cfg"
printf '[interface]\nlanguage=en\n' >"$work/chosen/Tavrin-options.ini"

# FOLDER LANG TITLE: started in FOLDER on a desktop speaking LANG, the
# window's title begins with TITLE within 20 s.
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    set -euo pipefail
    tavrin=$1 work=$2
    shift 2
    unset LANGUAGE LC_ALL LC_MESSAGES
    while [[ $# -gt 0 ]]; do
        folder=$1 lang=$2 title=$3
        shift 3
        (cd "$work/$folder" && LANG=$lang QT_QPA_PLATFORM=xcb exec "$tavrin" >"$work/$folder.out" 2>&1) &
        pid=$!
        shown=
        for _ in $(seq 200); do
            shown=$(xdotool search --name "Tavrin   ver" getwindowname 2>/dev/null | head -n 1) || true
            [[ -n "$shown" ]] && break
            sleep 0.1
        done
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        [[ "$shown" == "$title"* ]] || { echo "FAIL: $folder with LANG=$lang titled \"$shown\", not \"$title...\"" >&2; exit 1; }
    done
' _ "$tavrin" "$work" \
    new en_US.UTF-8 "Conference timer" \
    used en_US.UTF-8 "学会タイマー" \
    chosen ja_JP.UTF-8 "Conference timer"

grep -qx 'language=en' "$work/new/Tavrin-options.ini" || fail "the desktop's English was not kept: $(cat "$work/new/Tavrin-options.ini" 2>&1)"
! grep -q 'language' "$work/used/Tavrin-options.ini" 2>/dev/null || fail "a used folder was given a language: $(cat "$work/used/Tavrin-options.ini")"
echo "language at start: all checks passed"
