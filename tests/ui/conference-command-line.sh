#!/usr/bin/env bash
# The real program's --conference=FILE and --overview=FILE: told in --help,
# refused without a file, twice or together, a file named relative to the
# folder the command was typed in (or the one the launcher names), which the
# program's message names when it cannot be used; nothing of the link mapped
# unless asked for, and the overview alone writing nothing.
#   conference-command-line.sh PATH-TO-TAVRIN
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

start_tavrin() { # start_tavrin DIR OUT ARGS... ; sets $pid
    local dir=$1 out=$2
    shift 2
    (cd "$dir" && exec "$tavrin" "$@" >"$out" 2>&1) &
    pid=$!
    pids+=("$pid")
}

# said OUT TEXT: OUT holds TEXT within five seconds.
said() {
    for _ in $(seq 50); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

out=$(env -u DISPLAY QT_QPA_PLATFORM= "$tavrin" --help) || fail "--help exited non-zero"
grep -q -- '--conference=FILE' <<<"$out" || fail "--help does not tell of --conference: $out"
grep -q -- '--overview=FILE' <<<"$out" || fail "--help does not tell of --overview: $out"

while IFS='|' read -r what args; do
    set +e
    # shellcheck disable=SC2086
    msg=$(env -u DISPLAY "$tavrin" $args 2>&1 >/dev/null)
    rc=$?
    set -e
    [[ $rc -eq 2 ]] || fail "$what ('$args') exited $rc, not 2"
    grep -q -- "$what" <<<"$msg" || fail "$what ('$args') said: $msg"
done <<'ROWS'
--conference|--conference
--conference|--conference=
--overview|--overview
--overview|--overview=
--conference|--conference=a.ini --conference=b.ini
--overview|--overview=a.ini --conference=b.ini
--overview|--overview=a.ini --programme=s.csv
--overview|--overview=a.ini --serve
ROWS

# Off unless asked for: nothing of the link is mapped.
mkdir "$work/off"
start_tavrin "$work/off" "$work/out.off"
sleep 1.5
kill -0 "$pid" || fail "the timer did not start: $(cat "$work/out.off")"
! grep -qE 'libmosquitto|libtavrin-conference|libQt6Network' "/proc/$pid/maps" || fail "the link is mapped without being asked for"
kill "$pid"

# Relative to the folder the command was typed in: the file has no
# [conference], which the message says, naming it; the timer runs on, with
# the link loaded.
mkdir "$work/run"
printf '[web]\nport=8090\n' >"$work/room.ini"
start_tavrin "$work/run" "$work/out.run" --conference=../room.ini
said "$work/out.run" "「$work/room.ini」に [conference] の設定がありません" \
    || fail "--conference=../room.ini was not read from the typing folder: $(cat "$work/out.run")"
sleep 0.5
kill -0 "$pid" || fail "unusable settings ended the timer"
grep -q 'libtavrin-conference' "/proc/$pid/maps" || fail "the link was not loaded for --conference"
kill "$pid"

# Relative to the folder the launcher names.
mkdir "$work/launched" "$work/caller"
printf '[web]\n' >"$work/caller/mine.ini"
(cd "$work/launched" && TAVRIN_CALLER_DIRECTORY="$work/caller" exec "$tavrin" --conference mine.ini >"$work/out.launched" 2>&1) &
pids+=($!)
said "$work/out.launched" "「$work/caller/mine.ini」" || fail "the launcher's folder was not used: $(cat "$work/out.launched")"

# The overview alone: no timer, none of its files read or written.
mkdir "$work/office"
start_tavrin "$work/office" "$work/out.office" --overview=nowhere.ini
said "$work/out.office" "会議全体の一覧を開けませんでした" || fail "--overview said: $(cat "$work/out.office")"
grep -qF "$work/office/nowhere.ini" "$work/out.office" || fail "--overview did not name its file: $(cat "$work/out.office")"
kill -0 "$pid" || fail "--overview ended before its notice was closed"
kill "$pid"
wait "$pid" 2>/dev/null || true
[[ -z "$(ls -A "$work/office")" ]] || fail "--overview left files: $(ls -A "$work/office")"
echo "--conference, --overview: all checks passed"
