#!/usr/bin/env bash
# Builds the settings reader fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it.
#   tests/settings/fuzz/run.sh                   about 20 seconds
#   FUZZ_SECONDS=600 tests/settings/fuzz/run.sh  a longer run
# FUZZ_BUILD_DIR (default build-fuzz/settings) holds the binary, the corpus
# that grows from run to run, and any crash input.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz/settings}
seconds=${FUZZ_SECONDS:-20}

sources=(
    "$here/fuzz_settings.cpp"
    "$root/settings/settingsfile.cpp"
    "$root/settings/savefile.cpp"
    "$root/settings/regularfile.cpp"
    "$root/clock/int16.cpp"
    "$root/clock/timerstate.cpp"
)
headers=("$root/settings/settingsfile.h" "$root/settings/savefile.h" "$root/settings/regularfile.h" "$root/clock/timerstate.h" "$root/clock/int16.h")
includes=("$root/settings" "$root/clock")
binary=$out/fuzz_settings
source "$root/tests/fuzz.sh"
fuzz_build
fuzz_run "$seconds" 4096 "$here/settings.dict" "$here/corpus"
