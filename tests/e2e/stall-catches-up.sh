#!/usr/bin/env bash
# Runs the real window under Xvfb with its clock running, stops the whole
# process with SIGSTOP for 5 s, lets it go on with SIGCONT, and checks what
# the window shows from then on: within a second of SIGCONT the clock shows
# the whole seconds of wall time since the first tick after Start (the tick
# that draws 00:00), and it never goes back or shows a second twice.
#   stall-catches-up.sh PATH-TO-CLOCKPROBE
set -euo pipefail
probe=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    QT_QPA_PLATFORM=xcb "$0" --seconds 12 >out.txt 2>err.txt &
    app=$!
    for _ in $(seq 600); do # a loaded machine can take long to start a program
        grep -q " 00:02 " out.txt 2>/dev/null && break
        sleep 0.1
    done
    grep -q " 00:02 " out.txt || { echo "the clock did not reach 00:02" >&2; cat err.txt >&2; kill "$app"; exit 1; }
    sleep 0.3
    kill -STOP "$app"
    sleep 5
    date +%s%N >resumed.txt
    kill -CONT "$app"
    wait "$app"
' "$probe"

# Every line after the start: wall clock ns, the clock label, the published text.
awk -v resumed="$(cat resumed.txt)" '
    function seconds(text) { split(text, p, ":"); return p[1] * 60 + p[2] }
    $1 == "started" { started = $2; next }
    $1 == "tick" { tick = $2; next }
    tick == "" { next }
    {
        if ($2 != $3) { printf "the window shows %s but published %s\n", $2, $3; bad = 1 }
        s = seconds($2)
        if (seen && s <= last) { printf "the clock went from %d to %d\n", last, s; bad = 1 }
        seen = 1; last = s
        if ($1 < resumed) { before = s; next }
        wall = ($1 - tick) / 1e9
        if (first == "") {
            first = $1
            late = (first - resumed) / 1e9
            printf "resumed at %d s shown, first change %.3f s after SIGCONT: %d s shown at %.3f s of wall time\n", before, late, s, wall
            if (late > 1) { print "no change within a second of SIGCONT"; bad = 1 }
        }
        # Each change shows the whole seconds since the first tick.
        if (s <= wall - 1 || s > wall + 0.05) {
            printf "%d s shown at %.3f s of wall time\n", s, wall; bad = 1
        }
    }
    END {
        if (first == "") { print "nothing shown after SIGCONT"; bad = 1 }
        if (last < 10) { printf "the run ended at %d s\n", last; bad = 1 }
        exit bad
    }
' out.txt || { cat out.txt >&2; exit 1; }
echo "1 passed, 0 failed"
