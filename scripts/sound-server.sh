# Sourced by scripts that need sound without a desktop: a private PulseAudio
# server with a null sink called "bells", whose monitor tests can record.
#   start_sound_server   starts it and exports XDG_RUNTIME_DIR, PULSE_SERVER, PULSE_SINK
#   stop_sound_server    stops it and removes its folder

sound_server_dir=

start_sound_server() {
    sound_server_dir=$(mktemp -d)
    chmod 700 "$sound_server_dir"
    export XDG_RUNTIME_DIR=$sound_server_dir
    export PULSE_SERVER="unix:$sound_server_dir/pulse/native"
    export PULSE_SINK=bells
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
        --load="module-null-sink sink_name=bells" \
        --load="module-native-protocol-unix" 2>/dev/null
    for _ in $(seq 50); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    pactl info >/dev/null
}

stop_sound_server() {
    [[ -n "$sound_server_dir" ]] || return 0
    pulseaudio --kill >/dev/null 2>&1 || true
    rm -rf "$sound_server_dir"
    sound_server_dir=
}
