#!/usr/bin/env bash
# The real program's command line and its service as another program sees
# it: --help, a mistyped option, no port open by default, --serve on a
# loopback port, and a port already in use. Only 127.0.0.1 is contacted.
#   command-line.sh PATH-TO-TAVRIN
set -euo pipefail
tavrin=$(readlink -f "$1")
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }

# Listening TCP ports of one process, read off /proc.
listening_ports() {
    local pid=$1 inode sl local_address rem st rest
    local -A mine=()
    for inode in $(find "/proc/$pid/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n'); do
        mine[$inode]=1
    done
    while read -r sl local_address rem st _ _ _ _ _ inode rest; do
        [[ "$st" == 0A && -n "${mine[$inode]:-}" ]] && printf '%d\n' "0x${local_address##*:}"
    done < <(tail -q -n +2 /proc/net/tcp /proc/net/tcp6)
    return 0
}

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

start_tavrin() { # start_tavrin DIR ARGS... ; sets $pid
    (cd "$1" && shift && exec "$tavrin" "$@" >"$work/out.$BASHPID" 2>&1) &
    pid=$!
    pids+=("$pid")
}

wait_for_page() { # wait_for_page PORT
    for _ in $(seq 50); do
        curl -sf --max-time 1 "http://127.0.0.1:$1/" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# --help documents --serve and exits 0 without a display.
out=$(env -u DISPLAY QT_QPA_PLATFORM= "$tavrin" --help) || fail "--help exited non-zero"
grep -q -- '--serve\[=PORT\]' <<<"$out" || fail "--help does not show the port of --serve as optional: $out"
! grep -q -- '<PORT>' <<<"$out" || fail "--help shows the port of --serve as required: $out"
grep -q 'バージョンを表示して終了します' <<<"$out" || fail "--help does not tell what --version does: $out"
[[ "$(env -u DISPLAY QT_QPA_PLATFORM= "$tavrin" --version)" == "Tavrin "[0-9]* ]] || fail "--version shows no version"

# Options the program does not know are named, in Japanese, and end it.
for bad in --bogus "--serve=0" "--serve=70000" "--serve=x" stray; do
    set +e
    msg=$(env -u DISPLAY "$tavrin" $bad 2>&1 >/dev/null)
    rc=$?
    set -e
    [[ $rc -eq 2 ]] || fail "'$bad' exited $rc, not 2"
    grep -q 'tavrin --help' <<<"$msg" || grep -q '使えません' <<<"$msg" || fail "'$bad' said: $msg"
done
msg=$(env -u DISPLAY "$tavrin" --bogus 2>&1 >/dev/null) || true
grep -q '不明なオプションです: bogus' <<<"$msg" || fail "--bogus said: $msg"


# Qt's own options still work beside the program's.
mkdir "$work/qt"
start_tavrin "$work/qt" -platform offscreen -style Fusion
sleep 1.5
kill -0 "$pid" || fail "-platform offscreen -style Fusion did not start"

# Off by default: the program runs and listens on nothing.
mkdir "$work/off"
start_tavrin "$work/off"
sleep 1.5
kill -0 "$pid" || fail "the program did not start"
[[ -z "$(listening_ports "$pid")" ]] || fail "a port is open by default: $(listening_ports "$pid")"
# Nor is anything of the browser view loaded.
for lib in libtavrin-web.so libQt6HttpServer libQt6WebSockets libqrencode; do
    ! grep -q "$lib" "/proc/$pid/maps" || fail "$lib is loaded with the browser view off"
done

# --serve=PORT serves the page, bound as the options file says.
mkdir "$work/on"
printf '[web]\naddress=127.0.0.1\n' >"$work/on/Tavrin-options.ini"
port=$(free_port)
start_tavrin "$work/on" --serve="$port"
served=$pid
wait_for_page "$port" || fail "no page on port $port"
[[ "$(listening_ports "$served")" == "$port" ]] || fail "listens on $(listening_ports "$served"), not $port"
curl -s "http://127.0.0.1:$port/" | grep -q '<div id="clock"' || fail "the page is not the clock"
grep -q "/lib/tavrin/libtavrin-web.so" "/proc/$served/maps" || fail "the view is not the plug-in beside the program"
# Nothing of the run was written to the options file, the secret least of all.
[[ "$(cat "$work/on/Tavrin-options.ini")" == "$(printf '[web]\naddress=127.0.0.1')" ]] || fail "the options file changed"

# With every logging category on, the secret of the remote's address (22
# characters after /remote/) is in nothing the program writes.
mkdir "$work/logged"
printf '[web]\naddress=127.0.0.1\n' >"$work/logged/Tavrin-options.ini"
logged_port=$(free_port)
QT_LOGGING_RULES='*=true' start_tavrin "$work/logged" --serve="$logged_port"
logged=$pid
wait_for_page "$logged_port" || fail "no page on port $logged_port with logging on"
sleep 1
kill "$logged"; wait "$logged" 2>/dev/null || true
[[ $(wc -l <"$work/out.$logged") -gt 100 ]] || fail "the debug output was not on"
! grep -m1 -E '/remote/[A-Za-z0-9_-]{22}' "$work/out.$logged" || fail "the remote's secret is in the log"

# Where the view listens: the address of one listening socket on PORT, as
# /proc/net/tcp writes it (0100007F:1F90 is 127.0.0.1:8080).
bound_address() {
    awk -v p="$(printf ':%04X' "$1")" '$4 == "0A" && substr($2, length($2) - 4) == p { print $2 }' \
        /proc/net/tcp /proc/net/tcp6
}

# address=localhost is 127.0.0.1 alone, never every address, and asks no
# name server (a fresh machine may have no /etc/hosts).
mkdir "$work/named"
named_port=$(free_port)
printf '[web]\naddress=localhost\nport=%s\n' "$named_port" >"$work/named/Tavrin-options.ini"
start_tavrin "$work/named" --serve
wait_for_page "$named_port" || fail "address=localhost serves no page on port $named_port"
[[ "$(bound_address "$named_port")" == "0100007F$(printf ':%04X' "$named_port")" ]] \
    || fail "address=localhost listens on $(bound_address "$named_port")"

# Any other name is looked up, here in an /etc/hosts of the test's own (in a
# mount namespace of the program's own), and the view listens on the
# address it gives.
if unshare -rm true 2>/dev/null; then
    mkdir "$work/etc" "$work/looked-up"
    cp -a /etc/. "$work/etc/" 2>/dev/null || true
    printf '127.0.0.1 localhost\n127.0.0.2 tavrin-stage\n' >"$work/etc/hosts"
    looked_port=$(free_port)
    printf '[web]\naddress=tavrin-stage\nport=%s\n' "$looked_port" >"$work/looked-up/Tavrin-options.ini"
    (cd "$work/looked-up" && exec unshare -rm sh -c 'mount --bind "$1" /etc && shift && exec "$@"' \
        sh "$work/etc" "$tavrin" --serve >"$work/out.looked" 2>&1) &
    pids+=($!)
    for _ in $(seq 50); do
        [[ -n "$(bound_address "$looked_port")" ]] && break
        sleep 0.1
    done
    [[ "$(bound_address "$looked_port")" == "0200007F$(printf ':%04X' "$looked_port")" ]] \
        || fail "address=tavrin-stage (127.0.0.2) listens on '$(bound_address "$looked_port")'"
elif [[ -n "${TAVRIN_REQUIRE_ISOLATION:-}" ]] && ! ischroot 2>/dev/null; then
    fail "unshare -rm is not available, and TAVRIN_REQUIRE_ISOLATION is set"
else
    # Inside a chroot the kernel refuses every new user namespace, so the
    # look-up cannot be given a hosts file of its own there.
    echo "*** SKIPPED: the look-up of address=NAME (unshare -rm is not available here) ***" >&2
fi

# A port in the options file that is no port serves nothing, not 8080.
mkdir "$work/noport"
printf '[web]\nenabled=true\nport=1e4\naddress=127.0.0.1\n' >"$work/noport/Tavrin-options.ini"
start_tavrin "$work/noport"
sleep 1.5
kill -0 "$pid" || fail "port=1e4 ended the program"
[[ -z "$(listening_ports "$pid")" ]] || fail "port=1e4 listens on $(listening_ports "$pid")"

# A second program on the same port keeps running and tells the user.
mkdir "$work/busy"
printf '[web]\naddress=127.0.0.1\n' >"$work/busy/Tavrin-options.ini"
start_tavrin "$work/busy" --serve "$port"
sleep 1.5
kill -0 "$pid" || fail "a port in use ended the program"
[[ -z "$(listening_ports "$pid")" ]] || fail "the second program listens anyway"
curl -sf --max-time 1 "http://127.0.0.1:$port/" >/dev/null || fail "the first program stopped serving"
echo "command line and service: all checks passed"
