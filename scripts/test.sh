#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Exits
# non-zero on any failure. Sound tests play through a private PulseAudio
# server with a null sink called "bells", started here and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
scripts/build.sh -DTAVRIN_BUILD_TESTS=ON

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export PULSE_SERVER="unix:$runtime/pulse/native"
export PULSE_SINK=bells
cleanup() {
    pulseaudio --kill >/dev/null 2>&1 || true
    rm -rf "$runtime"
}
trap cleanup EXIT
pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=bells" \
    --load="module-native-protocol-unix" 2>/dev/null
for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl info >/dev/null

ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)"
