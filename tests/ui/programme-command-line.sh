#!/usr/bin/env bash
# The real program's --programme: told in --help, refused without a file,
# a file named relative to the folder the command was typed in (or the one
# the launcher names), and Tavrin-programme.csv in the start folder. What
# was opened is read off the options file, which remembers it.
#   programme-command-line.sh PATH-TO-TAVRIN
set -euo pipefail
tavrin=$(readlink -f "$1")
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }

start_tavrin() { # start_tavrin DIR ARGS... ; sets $pid
    (cd "$1" && shift && exec "$tavrin" "$@" >"$work/out.$BASHPID" 2>&1) &
    pid=$!
    pids+=("$pid")
}

# remembered DIR FILE: the options file in DIR names FILE as the programme
# opened, within five seconds.
remembered() {
    for _ in $(seq 50); do
        grep -qxF "file=$2" "$1/Tavrin-options.ini" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

session=$'番号,題目,発表者,口演,討論\r\n1,最初,甲,12,3\r\n'

out=$(env -u DISPLAY QT_QPA_PLATFORM= "$tavrin" --help) || fail "--help exited non-zero"
grep -q -- '--programme FILE' <<<"$out" || fail "--help does not tell of --programme: $out"
grep -q 'Tavrin-programme.csv' <<<"$out" || fail "--help does not tell of the start folder's file: $out"

for bad in --programme --programme=; do
    set +e
    msg=$(env -u DISPLAY "$tavrin" $bad 2>&1 >/dev/null)
    rc=$?
    set -e
    [[ $rc -eq 2 ]] || fail "'$bad' exited $rc, not 2"
    grep -q 'programme' <<<"$msg" || fail "'$bad' said: $msg"
done

# Relative to the folder the command was typed in.
mkdir "$work/run"
printf '%s' "$session" >"$work/session.csv"
start_tavrin "$work/run" --programme ../session.csv
remembered "$work/run" "$work/session.csv" || fail "--programme ../session.csv was not opened: $(cat "$work/run/Tavrin-options.ini" 2>&1)"

# Relative to the folder the launcher names.
mkdir "$work/launched" "$work/caller"
printf '%s' "$session" >"$work/caller/mine.csv"
(cd "$work/launched" && TAVRIN_CALLER_DIRECTORY="$work/caller" exec "$tavrin" --programme=mine.csv >"$work/out.launched" 2>&1) &
pids+=($!)
remembered "$work/launched" "$work/caller/mine.csv" || fail "the launcher's folder was not used: $(cat "$work/launched/Tavrin-options.ini" 2>&1)"

# The start folder's own file, with nothing named.
mkdir "$work/auto"
printf '%s' "$session" >"$work/auto/Tavrin-programme.csv"
start_tavrin "$work/auto"
remembered "$work/auto" "$work/auto/Tavrin-programme.csv" || fail "Tavrin-programme.csv was not opened at start"

# A file that is not there: the timer runs, with nothing written.
mkdir "$work/missing"
start_tavrin "$work/missing" --programme nowhere.csv
sleep 1.5
kill -0 "$pid" || fail "a missing programme ended the program"
[[ -z "$(ls -A "$work/missing")" ]] || fail "a missing programme left files: $(ls -A "$work/missing")"
echo "--programme: all checks passed"
