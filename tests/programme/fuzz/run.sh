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
    # The day names follow the interface's language.
    sources=(
        "$here/fuzz_schedulexml.cpp"
        "$root/programme/schedulexml.cpp"
        "$root/language/language.cpp"
        "$root/language/qttexts.cpp"
    )
    headers=("$root/programme/schedulexml.h" "$root/programme/programmecsv.h" "$root/programme/programme.h"
             "$root/language/qttexts.h")
    mocs=("$root/language/language.h")
    binary=$out/fuzz_schedulexml
    dict=$here/schedulexml.dict
    seeds=$here/../fixtures
    ;;
*)
    echo "fuzz: no such reader: $reader (csv or schedulexml)" >&2
    exit 2
    ;;
esac
includes=("$root/programme" "$root/clock" "$root/language")
source "$root/tests/fuzz.sh"
fuzz_build
fuzz_run "$seconds" 8192 "$dict" "$seeds"
