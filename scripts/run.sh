#!/usr/bin/env bash
# Installs what is missing, builds the timer (without the tests and the
# benchmarks), and starts it in run/, a folder of its own that holds the
# default bells and the help files. The settings file the timer writes at Exit
# stays there for the next start.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh -DTAVRIN_BUILD_TESTS=OFF
mkdir -p run
for f in assets/Tavrin-bell1.wav assets/Tavrin-bell2.wav assets/Tavrin-bell3.wav assets/Tavrin.HLP assets/Tavrin-en.HLP; do
    [[ -e "$f" && ! -e "run/$(basename "$f")" ]] && cp "$f" run/
done
cd run
exec ../build/app/tavrin
