#!/usr/bin/env bash
# The example broker set-up, made by make-conference.sh for three rooms and
# run for real: mosquitto with the made configuration (moved to a free port
# on 127.0.0.1, and run as root when the test is) and mosquitto_pub/_sub as
# the rooms and the overview, over TLS with the made CA.
# The made files are also used through the program's own link.
#   example-setup.sh SOURCE-DIR CHECK-TOOL LINK-TOOL
set -euo pipefail
export LC_ALL=C.UTF-8
source_dir=$(readlink -f "$1")
check=$(readlink -f "$2")
link=$(readlink -f "$3")
make=$source_dir/packaging/conference/make-conference.sh
work=$(mktemp -d)
broker_pid=
cleanup() {
    if [[ -n $broker_pid ]]; then
        kill -KILL "$broker_pid" 2>/dev/null || true
        wait "$broker_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [[ ! -f $work/broker.log ]] || sed 's/^/broker: /' "$work/broker.log" >&2
    exit 1
}
pass() { echo "ok: $*"; }

id=test2027
rooms=("A会場" "B会場" "Room C")
out=$work/out

# -- Making it ------------------------------------------------------------
"$make" --host 127.0.0.1 --id "$id" --out "$out" "${rooms[@]}" >"$work/made.log" 2>&1 \
    || { cat "$work/made.log" >&2; fail "make-conference.sh failed"; }
mode() { stat -c %a "$1"; }
for f in broker/server.key broker/passwd ca/ca.key overview/password "rooms/A会場/password" "rooms/Room C/password"; do
    [[ $(mode "$out/$f") == 600 ]] || fail "$f is $(mode "$out/$f"), not 600"
done
for f in overview/password "rooms/${rooms[0]}/password" "rooms/${rooms[1]}/password" "rooms/${rooms[2]}/password"; do
    pw=$(head -n1 "$out/$f")
    [[ ${#pw} -ge 24 ]] || fail "$f holds a short password"
    ! grep -rqF -- "$pw" "$work/made.log" "$out/broker" "$out/ca" || fail "a password is printed or stored in clear"
done
[[ $(sort -u <(head -qn1 "$out"/overview/password "$out"/rooms/*/password) | wc -l) -eq 4 ]] \
    || fail "two clients share a password"
"$make" --host 127.0.0.1 --id "$id" --out "$out" A >/dev/null 2>&1 && fail "an existing folder is written over"
for bad in "A/B" "+" "#" '$SYS' "" " A"; do
    "$make" --host h --id "$id" --out "$work/bad" "$bad" >/dev/null 2>&1 && fail "the room \"$bad\" is taken"
    [[ ! -e $work/bad ]] || fail "a refused room left a folder behind"
done
"$make" --host h --id "$id" --out "$work/bad" A A >/dev/null 2>&1 && fail "a room named twice is taken"
# The shipped ACL example is what the script makes for its rooms.
"$make" --host 127.0.0.1 --id jsai2027 --out "$work/example" "A会場" "B会場" >/dev/null
diff "$source_dir/packaging/conference/aclfile" "$work/example/broker/aclfile" >&2 \
    || fail "the shipped aclfile differs from the one the script makes"
pass "made, with private keys and passwords 0600 and no password in clear"

# The made settings files, read as the timer reads them.
for room in "${rooms[@]}"; do
    "$check" room "$out/rooms/$room/conference.ini" >"$work/check.log" || { cat "$work/check.log" >&2; fail "$room's settings are refused"; }
    grep -qxF "room=$room" "$work/check.log" || fail "$room's settings name another room"
    grep -qxF "cafile=$out/rooms/$room/ca.crt" "$work/check.log" || fail "$room's CA is not taken beside its file"
done
(cd / && "$check" overview "$out/overview/conference.ini") >"$work/check.log" || { cat "$work/check.log" >&2; fail "the overview's settings are refused"; }
grep -qxF "port=8883" "$work/check.log" && grep -qxF "tls=true" "$work/check.log" || fail "the overview's settings are not TLS on 8883"
chmod 644 "$out/rooms/A会場/password"
"$check" room "$out/rooms/A会場/conference.ini" >"$work/check.log" && fail "a password readable by others is taken"
grep -qF "chmod 600" "$work/check.log" || fail "a readable password file is not named"
chmod 600 "$out/rooms/A会場/password"
pass "the made settings files pass the timer's checks"

# -- Running it -----------------------------------------------------------
conf=$work/mosquitto.conf
start_broker() {
    local port=$1
    sed "s|^listener 8883\$|listener $port 127.0.0.1|" "$out/broker/mosquitto.conf" >"$conf"
    if [[ $(id -u) -eq 0 ]]; then echo "user root" >>"$conf"; fi
    mosquitto -c "$conf" >"$work/broker.log" 2>&1 &
    broker_pid=$!
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
        kill -0 "$broker_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$broker_pid" 2>/dev/null || true
    wait "$broker_pid" 2>/dev/null || true
    broker_pid=
    return 1
}
port=
for _ in 1 2 3 4 5; do
    candidate=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null && continue
    if start_broker "$candidate"; then port=$candidate; break; fi
done
[[ -n $port ]] || fail "the made broker configuration does not start"
# Only the listener (and the user as root) differ from the made file.
changed=$(diff "$out/broker/mosquitto.conf" "$conf" | grep -c '^[<>]' || true)
[[ $changed -le 3 ]] || fail "the test changed more of the made configuration than the listener"

pw() { head -n1 "$out/$1/password"; }
declare -A user=([overview]=overview)
n=0
for room in "${rooms[@]}"; do n=$((n + 1)); user[rooms/$room]=$(printf 'room-%02d' "$n"); done
# As a client: pub|sub FOLDER mosquitto-arguments...
client() {
    local tool=mosquitto_$1 who=$2
    shift 2
    "$tool" -V mqttv5 -h 127.0.0.1 -p "$port" --cafile "$out/$who/ca.crt" -u "${user[$who]}" -P "$(pw "$who")" "$@"
}
state() { echo "tavrin/$id/$1/state"; }
notice() { echo "tavrin/$id/$1/notice"; }
# What one subscriber gets of retained messages within 2 s: TOPIC PAYLOAD lines.
received() {
    local who=$1 filter=$2
    client sub "$who" -t "$filter" -v -W 2 2>&1 | grep -v '^Timed out$' || true
}

# Each room writes its own state, retained; room A also tries room B's.
for room in "${rooms[@]}"; do
    client pub "rooms/$room" -q 1 -r -t "$(state "$room")" -m "{\"room\":\"$room\"}" || fail "$room cannot publish its state"
done
client pub "rooms/A会場" -q 1 -r -t "$(state "B会場")" -m forged-by-A >/dev/null 2>&1 || true
client pub "rooms/A会場" -q 1 -r -t "tavrin/$id/D会場/state" -m invented-by-A >/dev/null 2>&1 || true
# The overview sends notices, retained so that a later reader sees them.
for room in "A会場" "B会場"; do
    client pub overview -q 1 -r -t "$(notice "$room")" -m "notice for $room" || fail "the overview cannot send a notice"
done
client pub "rooms/B会場" -q 1 -r -t "$(notice "A会場")" -m forged-by-B >/dev/null 2>&1 || true

# Room C through the program's own link, as its chair would join: its own
# state is taken (in place of the one above), room A's is refused by the broker.
"$link" room "$out/rooms/Room C/conference.ini" "$port" "$(state "Room C")" '{"room":"Room C","via":"link"}' \
    >"$work/link.log" 2>&1 || { cat "$work/link.log" >&2; fail "Room C's file does not connect through the link"; }
grep -qx "refused=0" "$work/link.log" || fail "Room C's own state is refused: $(cat "$work/link.log")"
"$link" room "$out/rooms/Room C/conference.ini" "$port" "$(state "A会場")" forged-by-C >"$work/link.log" 2>&1 \
    || fail "Room C does not connect through the link: $(cat "$work/link.log")"
grep -qx "refused=1" "$work/link.log" || fail "Room C's write of room A's state is not refused: $(cat "$work/link.log")"
"$link" overview "$out/overview/conference.ini" "$port" >"$work/link.log" 2>&1 \
    || fail "the overview's file does not connect through the link: $(cat "$work/link.log")"
pass "the made files connect through the program's link; the broker refuses a room's write elsewhere"

# The subscribers at once, each 2 s long.
received overview "tavrin/$id/+/state" >"$work/r-overview" &
received "rooms/A会場" "$(notice "A会場")" >"$work/r-own-notice" &
received "rooms/A会場" "$(notice "B会場")" >"$work/r-other-notice" &
received "rooms/A会場" "tavrin/#" >"$work/r-everything" &
received "rooms/A会場" "$(state "B会場")" >"$work/r-other-state" &
wait $(jobs -p | grep -vx "$broker_pid")
states=$(cat "$work/r-overview")
declare -A payload=([A会場]='{"room":"A会場"}' [B会場]='{"room":"B会場"}' ["Room C"]='{"room":"Room C","via":"link"}')
for room in "${rooms[@]}"; do
    grep -qxF "$(state "$room") ${payload[$room]}" <<<"$states" || fail "the overview does not read $room's state: $states"
done
[[ $(wc -l <<<"$states") -eq 3 ]] || fail "the overview reads states no room may write: $states"
pass "each room writes its own state; the overview reads all of them; a room's write elsewhere is not delivered"

[[ $(cat "$work/r-own-notice") == "$(notice "A会場") notice for A会場" ]] \
    || fail "room A does not read its notice as the overview sent it: $(cat "$work/r-own-notice")"
[[ ! -s $work/r-other-notice ]] || fail "room A reads room B's notice: $(cat "$work/r-other-notice")"
! grep -q "B会場\|Room C" "$work/r-everything" || fail "room A reads other rooms' topics: $(cat "$work/r-everything")"
[[ ! -s $work/r-other-state ]] || fail "room A reads room B's state: $(cat "$work/r-other-state")"
pass "a room reads its own notice and nothing of another room"

refused() { # what: mosquitto_sub arguments... : refused at connection, not by a time-out
    local what=$1 log
    shift
    if log=$(mosquitto_sub -V mqttv5 -h 127.0.0.1 -p "$port" -t "$(state "A会場")" -C 1 -W 5 "$@" 2>&1); then
        fail "$what: connected and read $log"
    fi
    grep -q "Timed out" <<<"$log" && fail "$what: no refusal within 5 s"
    echo "ok: $what is refused ($log)"
}
refused "anonymous" --cafile "$out/overview/ca.crt"
refused "a wrong password" --cafile "$out/overview/ca.crt" -u overview -P not-the-password
refused "a room user with the overview's password" --cafile "$out/overview/ca.crt" -u room-01 -P "$(pw overview)"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=other \
    -keyout "$work/other.key" -out "$work/other.crt" >/dev/null 2>&1
refused "a client trusting another CA" --cafile "$work/other.crt" -u overview -P "$(pw overview)"
refused "a client trusting only the system's CAs" --capath /etc/ssl/certs -u overview -P "$(pw overview)"
# Without TLS the broker hears no MQTT on its only port and drops the client.
refused "a client without TLS" -u overview -P "$(pw overview)"
kill -0 "$broker_pid" || fail "the broker died"
echo "the example set-up works"
