#!/usr/bin/env bash
# Builds the fuzzer of the room's state and notice readers with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs it.
#   tests/conference/fuzz/run.sh                    about 20 seconds (10 in the test run)
#   FUZZ_SECONDS=600 tests/conference/fuzz/run.sh   a longer run
# FUZZ_BUILD_DIR (default build-fuzz/roomstate) holds the binary, the corpus
# that grows from run to run, and any crash input.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
seconds=${FUZZ_SECONDS:-20}
out=${FUZZ_BUILD_DIR:-$root/build-fuzz/roomstate}
sources=("$here/fuzz_roomstate.cpp" "$root/conference/roomstate.cpp")
headers=("$root/conference/roomstate.h" "$root/clock/clockface.h" "$root/clock/colours.h" "$root/clock/refresh.h")
binary=$out/fuzz_roomstate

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
        -I"$root/conference" -I"$root/clock" $(pkg-config --cflags Qt6Core) \
        "${sources[@]}" $(pkg-config --libs Qt6Core) -o "$binary"; then
        echo "fuzz: build failed; libFuzzer and the sanitizers need libclang-rt-14-dev" >&2
        exit 1
    fi
fi

echo "fuzz: running for $seconds s"
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$here/roomstate.dict" -artifact_prefix="$out/" -print_final_stats=1 \
    "$out/corpus" "$here/corpus"
