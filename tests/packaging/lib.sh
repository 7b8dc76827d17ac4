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
    for name in Tavrin-bell1.wav Tavrin-bell2.wav Tavrin-bell3.wav Tavrin.HLP Tavrin-en.HLP; do
        cmp -s "$2/$name" "$1/$name" || fail "$1/$name is not a copy of the default"
    done
}

# build_deb BUILD-DIR OUT-DIR: makes the package with CPack and leaves its
# path in $deb.
build_deb() {
    cpack --config "$1/CPackConfig.cmake" -B "$2" >"$2.log" 2>&1 \
        || { cat "$2.log" >&2; fail "cpack failed"; }
    local debs=("$2"/tavrin_1.3.0-1_*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no tavrin_1.3.0-1_*.deb"
    deb=${debs[0]}
}

# check_gzip_9n FILE: gzip made with -9n, as Debian wants its compressed
# documentation: no file name, no time stamp, maximum compression.
check_gzip_9n() {
    local header
    header=$(od -An -tx1 -N10 "$1" | tr -d ' \n')
    [[ $header == 1f8b0800000000000203 ]] || fail "$1 is not compressed with gzip -9n: $header"
    gzip -t "$1" || fail "$1 is no valid gzip file"
}
