#!/usr/bin/env bash
# Builds one of the programme readers' fuzzers with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs it.
#   tests/programme/fuzz/run.sh csv                   about 20 seconds (10 in the test run)
#   tests/programme/fuzz/run.sh schedulexml
#   FUZZ_SECONDS=600 tests/programme/fuzz/run.sh csv  a longer run
# FUZZ_BUILD_DIR (default build-fuzz/<reader>) holds the binary, the corpus
# that grows from run to run, and any crash input.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
reader=${1:-csv}
seconds=${FUZZ_SECONDS:-20}

case "$reader" in
csv)
    out=${FUZZ_BUILD_DIR:-$root/build-fuzz/programme}
    sources=(
        "$here/fuzz_programmecsv.cpp"
        "$root/programme/programmecsv.cpp"
        "$root/programme/programme.cpp"
        "$root/clock/int16.cpp"
        "$root/clock/timerstate.cpp"
    )
    headers=("$root/programme/programmecsv.h" "$root/programme/programme.h" "$root/clock/timerstate.h" "$root/clock/int16.h")
    binary=$out/fuzz_programmecsv
    dict=$here/programme.dict
    seeds=$here/corpus
    ;;
schedulexml)
    out=${FUZZ_BUILD_DIR:-$root/build-fuzz/schedulexml}
    sources=(
        "$here/fuzz_schedulexml.cpp"
        "$root/programme/schedulexml.cpp"
    )
    headers=("$root/programme/schedulexml.h" "$root/programme/programmecsv.h" "$root/programme/programme.h")
    binary=$out/fuzz_schedulexml
    dict=$here/schedulexml.dict
    seeds=$here/../fixtures
    ;;
*)
    echo "fuzz: no such reader: $reader (csv or schedulexml)" >&2
    exit 2
    ;;
esac

cxx=""
for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null; then
        cxx=$candidate
        break
    fi
done
if [[ -z "$cxx" ]]; then
    echo "fuzz: clang++ not found; install clang and libclang-rt-14-dev (scripts/deps.sh --test does)" >&2
    exit 1
fi

mkdir -p "$out/corpus"

needs_build=0
[[ -x "$binary" ]] || needs_build=1
for source in "${sources[@]}" "${headers[@]}"; do
    [[ "$source" -nt "$binary" ]] && needs_build=1
done
if [[ $needs_build -eq 1 ]]; then
    echo "fuzz: building $binary with $cxx"
    # shellcheck disable=SC2046 # pkg-config output is meant to split
    if ! "$cxx" -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$root/programme" -I"$root/clock" $(pkg-config --cflags Qt6Core) \
        "${sources[@]}" $(pkg-config --libs Qt6Core) -o "$binary"; then
        echo "fuzz: build failed; libFuzzer and the sanitizers need libclang-rt-14-dev" >&2
        exit 1
    fi
fi

echo "fuzz: running for $seconds s"
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$dict" -artifact_prefix="$out/" -print_final_stats=1 \
    "$out/corpus" "$seeds"
