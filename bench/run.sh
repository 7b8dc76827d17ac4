#!/usr/bin/env bash
# Measures the timer on this machine and writes bench/RESULTS.md and
# bench/tick-error.png.
#
#   bench/run.sh            full run (about 25 minutes), builds in build-bench/
#   bench/run.sh --short    the same measurements cut down to under a minute
#   --bin DIR               use the bench programs already built in DIR
#   --out DIR               write the report and raw data to DIR (default: the
#                           full run's report in bench/, raw data in build-bench/)
#   --only conference       the conference link's bench alone, its report in
#                           build-bench/conference/ unless --out says otherwise
#
# The short run only reports: it fails when a measurement did not run or gave
# no number, never because a figure misses its target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
short=0
bin=
out=
only=
while [ $# -gt 0 ]; do
    case $1 in
        --short) short=1 ;;
        --bin) bin=$2; shift ;;
        --out) out=$2; shift ;;
        --only) only=$2; shift ;;
        *) echo "usage: $0 [--short] [--bin DIR] [--out DIR] [--only conference]" >&2; exit 2 ;;
    esac
    shift
done

build=${BENCH_BUILD_DIR:-$root/build-bench}
if [ -z "$bin" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --parallel "$(nproc)" \
        --target bench_clock bench_paint bench_startup firstpaint_form firstpaint_label bench_bells bench_web bench_programme bench_schedule bench_conference bench_report tavrin-bells >/dev/null
    bin=$build/bench
fi
bin=$(cd "$bin" && pwd)
# The report and plot of a full run belong in the repository, the raw data
# does not.
if [ -n "$out" ]; then
    data=$out/data
elif [ -n "$only" ]; then
    out=$build/$only data=$build/$only/data
elif [ $short = 1 ]; then
    out=$build/short data=$build/short/data
else
    out=$root/bench data=$build/data
fi
mkdir -p "$data"
rm -f "$data"/*
values=$data/values.txt

if [ $short = 1 ]; then
    seconds=20 ticks=30 runs=3 memory_ticks=3600 rings=5 stall_after=5 stall_ticks=12 cost_s=10 programme_runs=3
    conference_s=4 conference_settle_s=1
else
    seconds=600 ticks=120 runs=10 memory_ticks=86400 rings=20 stall_after=30 stall_ticks=60 cost_s=60 programme_runs=20
    conference_s=20 conference_settle_s=3
fi
export QT_QPA_PLATFORM=offscreen

conference() {
    echo "conference link: 50, 200 and 1000 rooms"
    "$bin/bench_conference" --seconds "$conference_s" --settle "$conference_settle_s" 2>"$data/conference.log" >>"$values"
}
mode=full
[ $short = 1 ] && mode=short
if [ "$only" = conference ]; then
    started=$(date +%s)
    conference
    echo "value run.elapsed_s $(( $(date +%s) - started ))" >>"$values"
    "$bin/bench_report" --mode "$mode" --only conference --data "$data" --md "$out/RESULTS.md"
    echo "wrote $out/RESULTS.md"
    exit 0
elif [ -n "$only" ]; then
    echo "--only: no bench called $only" >&2
    exit 2
fi

load_pids=()
source "$root/scripts/sound-server.sh"
cleanup() {
    [ ${#load_pids[@]} -gt 0 ] && kill "${load_pids[@]}" 2>/dev/null || true
    stop_sound_server
}
trap cleanup EXIT

# A private sound server with the "bells" null sink, unless one is reachable.
if ! pactl list short sinks 2>/dev/null | grep -q "[[:space:]]bells[[:space:]]"; then
    start_sound_server
fi
export PULSE_SINK=bells

# The window's clock and the coarse baseline run side by side in separate
# processes; both sleep nearly all the time.
timekeeping() {
    local kind=$1
    "$bin/bench_clock" --mode form --seconds "$seconds" --tag "clock.$kind" \
        --csv "$data/clock-$kind.csv" >"$data/clock-$kind.txt" 2>"$data/clock-$kind.log" &
    local form=$!
    "$bin/bench_clock" --mode coarse --seconds "$seconds" --tag "coarse.$kind" \
        --csv "$data/coarse-$kind.csv" >"$data/coarse-$kind.txt" 2>"$data/coarse-$kind.log" &
    local coarse=$!
    wait $form
    wait $coarse
    cat "$data/clock-$kind.txt" "$data/coarse-$kind.txt" >>"$values"
}

# The event loop blocked for 5 s once, right after a tick and 300 ms after
# one, in the window and in the baseline, all four side by side.
stalls() {
    local pids=() run
    for run in "clock form 0 stall" "coarse coarse 0 stall" "clock form 300 stall300" "coarse coarse 300 stall300"; do
        set -- $run
        "$bin/bench_clock" --mode "$2" --seconds "$stall_ticks" --stall-after "$stall_after" --stall-ms 5000 \
            --stall-offset-ms "$3" --tag "$1.$4" --csv "$data/$1-$4.csv" >"$data/$1-$4.txt" 2>"$data/$1-$4.log" &
        pids+=($!)
    done
    wait "${pids[@]}"
    cat "$data"/clock-stall*.txt "$data"/coarse-stall*.txt >>"$values"
}

started=$(date +%s)
echo "timekeeping, idle: $seconds s"
timekeeping idle
echo "timekeeping, every core busy: $seconds s"
for _ in $(seq "$(nproc)"); do
    ( while :; do :; done ) &
    load_pids+=($!)
done
timekeeping loaded
kill "${load_pids[@]}"
wait "${load_pids[@]}" 2>/dev/null || true
load_pids=()

echo "timekeeping with a 5 s stall: $(( stall_ticks + 5 )) s"
stalls

echo "cost of a tick"
"$bin/bench_paint" --ticks "$ticks" 2>"$data/paint.log" >>"$values"
echo "start-up and memory"
"$bin/bench_startup" --runs "$runs" --memory-ticks "$memory_ticks" 2>"$data/startup.log" >>"$values"
echo "bells"
"$bin/bench_bells" --rings "$rings" 2>"$data/bells.log" >>"$values"
echo "whole-process cost: $(( 3 * (cost_s + 5) )) s"
# One after the other, so the sound server's share is each one's own.
cost_dir=$(mktemp -d)
cp "$root"/assets/Tavrin-bell*.wav "$cost_dir"
hold=$(( cost_s + 6 ))
(
    cd "$cost_dir"
    "$root/bench/process-cost.sh" cost.label 5 "$cost_s" "$bin/firstpaint_label" --hold "$hold"
    "$root/bench/process-cost.sh" cost.ready 5 "$cost_s" "$bin/firstpaint_form" --hold "$hold"
    "$root/bench/process-cost.sh" cost.running 5 "$cost_s" "$bin/firstpaint_form" --hold "$hold" --run
) >>"$values"
rm -rf "$cost_dir"
echo "value cost.settle_s 5" >>"$values"
echo "value cost.measure_s $cost_s" >>"$values"
echo "browser view"
"$bin/bench_web" --ticks "$ticks" 2>"$data/web.log" >>"$values"
echo "programme files"
"$bin/bench_programme" --runs "$programme_runs" 2>"$data/programme.log" >>"$values"
"$bin/bench_schedule" --runs "$programme_runs" 2>"$data/schedule.log" >>"$values"
conference
echo "value run.elapsed_s $(( $(date +%s) - started ))" >>"$values"

"$bin/bench_report" --mode "$mode" --data "$data" --md "$out/RESULTS.md" --png "$out/tick-error.png"
echo "wrote $out/RESULTS.md and $out/tick-error.png"
