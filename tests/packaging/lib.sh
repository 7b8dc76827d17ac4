# Shared by the packaging tests. Sourced, not run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run_launcher LAUNCHER PROGRAM ENV... -- ARGS...
# Starts the launcher with only the given environment (plus the offscreen Qt
# platform) and waits until it has become PROGRAM. Leaves its pid in
# $launched; stop it with stop_launched. Fails when PROGRAM does not appear
# within 15 s or ends again at once.
run_launcher() {
    local launcher=$1 program=$2
    shift 2
    local environment=()
    while [[ $# -gt 0 && $1 != -- ]]; do environment+=("$1"); shift; done
    [[ ${1:-} == -- ]] && shift
    env -i QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin "${environment[@]}" \
        "$launcher" "$@" >"$work/launcher.log" 2>&1 &
    launched=$!
    local exe=
    for _ in $(seq 150); do
        exe=$(readlink "/proc/$launched/exe" 2>/dev/null) || true
        [[ $exe == "$program" ]] && break
        kill -0 "$launched" 2>/dev/null || break
        sleep 0.1
    done
    if [[ $exe != "$program" ]]; then
        cat "$work/launcher.log" >&2
        fail "the launcher did not start $program"
    fi
    sleep 1
    kill -0 "$launched" 2>/dev/null || { cat "$work/launcher.log" >&2; fail "$program ended at start"; }
}

stop_launched() {
    [[ -n ${launched:-} ]] || return 0
    kill "$launched" 2>/dev/null || true
    wait "$launched" 2>/dev/null || true
    launched=
}

# check_defaults FOLDER DEFAULTS: the folder holds a copy of every default.
check_defaults() {
    local name
    for name in Tavrin-bell1.wav Tavrin-bell2.wav Tavrin-bell3.wav Tavrin.HLP; do
        cmp -s "$2/$name" "$1/$name" || fail "$1/$name is not a copy of the default"
    done
}
