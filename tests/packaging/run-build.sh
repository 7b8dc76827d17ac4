#!/usr/bin/env bash
# A user's build, configured as scripts/run.sh configures it (without the
# tests), builds the program but not the benchmarks, which stay buildable by
# name for bench/run.sh. Reads the Makefile generator's own list of the
# folders that "all" builds, so nothing is compiled.
#   run-build.sh SOURCE-DIR
set -euo pipefail
source=$1
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source" -B "$work/build" -G "Unix Makefiles" -DTAVRIN_BUILD_TESTS=OFF >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log" >&2; fail "the build does not configure without the tests"; }
all=$(sed -n 's/^all: \(.*\)\/all$/\1/p' "$work/build/CMakeFiles/Makefile2")
grep -qx app <<<"$all" || fail "\"all\" does not build app/: $(echo $all)"
grep -qx bench <<<"$all" && fail "\"all\" builds the benchmarks in a build without the tests"
make -C "$work/build/bench" help >"$work/bench-targets" || fail "no bench folder in the build"
for target in bench_clock bench_startup bench_report; do
    grep -qx "\.\.\. $target" "$work/bench-targets" || fail "$target cannot be built by name"
done
echo "a build without the tests leaves the benchmarks out of \"all\""
