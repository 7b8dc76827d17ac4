#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Exits
# non-zero on any failure. Sound tests play through a private PulseAudio
# server with a null sink called "bells", started here and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
scripts/build.sh -DTAVRIN_BUILD_TESTS=ON

# The interface's language follows the desktop's at a first start: the tests
# start from no language asked for, and set one where they test it.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

source scripts/sound-server.sh
trap stop_sound_server EXIT
start_sound_server
# The server is there, so a sound test that cannot reach it fails instead of skipping.
export TAVRIN_REQUIRE_SOUND=1

# Here the two-monitor tests must run, not be skipped.
export TAVRIN_REQUIRE_XORG=1
# deps.sh --test installed zbarimg: the QR codes are read back, not skipped.
export TAVRIN_REQUIRE_QR_READER=1
# And so must the saves made to fail in a mount namespace, as another user or
# under strace (unshare, setpriv, strace).
export TAVRIN_REQUIRE_ISOLATION=1
ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)"
