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
includes=("$root/conference" "$root/clock")
source "$root/tests/fuzz.sh"
fuzz_build
fuzz_run "$seconds" 8192 "$here/roomstate.dict" "$here/corpus"
