#!/usr/bin/env bash
# The real program under Xvfb, read through /proc/PID/maps: it starts and
# runs its clock without the sound, network and web libraries, and loads
# each of them only when it is used, through its plug-in:
#   1. no bell files and no browser view: none of them, also once running;
#   2. a bell that rings at the first tick: the bells plug-in and libpulse
#      are there after Start, Qt Multimedia never, and the bell is recorded at the
#      sound server's sink;
#   3. --serve: the web plug-in and Qt's HTTP server are there, and the page
#      answers on 127.0.0.1;
#   4. --conference=FILE: the conference plug-in and libmosquitto are there,
#      and the room's state is on its topic at a broker on 127.0.0.1.
#   libraries-when-used.sh PATH-TO-TAVRIN SOURCE-DIR
set -euo pipefail
tavrin=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
x11=$source_dir/tests/e2e/x11.sh
work=$(mktemp -d)
source "$source_dir/scripts/sound-server.sh"
broker=
trap '[[ -n $broker ]] && kill "$broker" 2>/dev/null; stop_sound_server; rm -rf "$work"' EXIT
start_sound_server

deferred='libQt6Multimedia|libpulse|libQt6Network|libQt6HttpServer|libQt6WebSockets|libqrencode|libmosquitto|libtavrin-'
# The default messages, in Shift-JIS, after the times, the count-down flag
# and the three bell files.
messages=$'\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n'

# run DIR ARGUMENTS SCRIPT: the program in DIR under Xvfb; SCRIPT runs once
# its window is on screen, with $app (its pid) and $main (its window).
run() {
    (cd "$1" && xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        set -euo pipefail
        source "$1"
        start_wm
        QT_QPA_PLATFORM=xcb "$0" $2 >out.txt 2>err.txt &
        app=$!
        trap "kill $app 2>/dev/null || true" EXIT
        main=$(window_id "Tavrin   ver. 1.3")
        wait_settled "$main"
        fail() { echo "$*" >&2; cat err.txt >&2; exit 1; }
        loaded() { grep -E -o "$1" "/proc/$app/maps" | sort -u | tr "\n" " "; }
        eval "$3"
        kill -0 "$app" || fail "the program ended"
    ' "$tavrin" "$x11" "$2" "$3")
}

mkdir "$work/quiet"
printf '8,2,1\r\n1\r\nnone1.wav\r\nnone2.wav\r\nnone3.wav\r\n%s' "$messages" >"$work/quiet/Tavrin.cfg"
run "$work/quiet" "" '
    sleep 1
    [[ -z "$(loaded "'"$deferred"'")" ]] || fail "loaded at start: $(loaded "'"$deferred"'")"
    xdotool windowactivate --sync "$main" key Return
    sleep 2
    [[ -z "$(loaded "'"$deferred"'")" ]] || fail "loaded while running without bells: $(loaded "'"$deferred"'")"
'
echo "ok - without bells or the browser view, none of them is loaded"

# A talk of 0 minutes and a discussion of 1: the end of talk rings at 00:00.
mkdir "$work/bell"
cp "$source_dir"/assets/Tavrin-bell*.wav "$work/bell/"
printf '0,1,0\r\n0\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n%s' "$messages" >"$work/bell/Tavrin.cfg"
parec -d bells.monitor --format=s16le --rate=48000 --channels=1 --raw >"$work/bell/heard.raw" &
recorder=$!
run "$work/bell" "" '
    xdotool windowactivate --sync "$main" key Return
    for _ in $(seq 100); do
        grep -q libtavrin-bells "/proc/$app/maps" && break
        sleep 0.1
    done
    sleep 2
    for lib in libtavrin-bells libpulse; do
        grep -q "$lib" "/proc/$app/maps" || fail "$lib is not loaded after the first bell"
    done
    [[ -z "$(loaded libQt6Multimedia)" ]] || fail "Qt Multimedia is loaded for the bells"
    [[ -z "$(loaded "libQt6HttpServer|libQt6WebSockets|libqrencode|libtavrin-web")" ]] \
        || fail "the browser view is loaded without being asked for"
'
kill "$recorder"
wait "$recorder" 2>/dev/null || true
peak=$(od -An -v -td2 -w2 "$work/bell/heard.raw" | awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {print m + 0}')
(( peak >= 1000 )) || { echo "no bell was heard at the sink (peak $peak)" >&2; exit 1; }
echo "ok - the bell rings through its plug-in (peak $peak at the sink)"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir "$work/web"
run "$work/web" "--serve=$port" '
    for _ in $(seq 100); do
        curl -sf --max-time 2 "http://127.0.0.1:'"$port"'/" >page.html && break
        sleep 0.1
    done
    grep -qi "<html" page.html || fail "no page on 127.0.0.1:'"$port"'"
    for lib in libtavrin-web libQt6HttpServer; do
        grep -q "$lib" "/proc/$app/maps" || fail "$lib is not loaded with --serve"
    done
'
echo "ok - --serve loads the browser view"

# A broker of our own on loopback, with a user for the room and one that
# reads its state.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir "$work/conference"
c=$work/conference
: >"$c/passwd"
mosquitto_passwd -b "$c/passwd" room-a room-secret-1
mosquitto_passwd -b "$c/passwd" watch watch-secret-2
{
    echo "listener $port 127.0.0.1"
    echo "allow_anonymous false"
    echo "password_file $c/passwd"
    echo "persistence false"
    [[ $(id -u) -eq 0 ]] && echo "user root"
} >"$c/mosquitto.conf"
mosquitto -c "$c/mosquitto.conf" >"$c/broker.log" 2>&1 &
broker=$!
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
printf 'room-secret-1\n' >"$c/room-a.pw"
chmod 600 "$c/room-a.pw"
printf '[conference]\nhost=127.0.0.1\nport=%s\ntls=false\nplain=true\nuser=room-a\npasswordfile=%s\nid=libs\nroom=A会場\n' \
    "$port" "$c/room-a.pw" >"$c/room.ini"
run "$c" "--conference=$c/room.ini" '
    for _ in $(seq 100); do
        grep -q libmosquitto "/proc/$app/maps" && break
        sleep 0.1
    done
    for lib in libtavrin-conference libmosquitto; do
        grep -q "$lib" "/proc/$app/maps" || fail "$lib is not loaded with --conference"
    done
    mosquitto_sub -h 127.0.0.1 -p '"$port"' -u watch -P watch-secret-2 -t "tavrin/libs/+/state" -v -C 1 -W 10 \
        >state.txt || fail "no state of the room at the broker: $(cat '"$c"'/broker.log)"
    grep -q "^tavrin/libs/A会場/state {" state.txt || fail "not the room'"'"'s state: $(cat state.txt)"
'
echo "ok - --conference loads the conference plug-in and libmosquitto, and the room publishes"
echo "4 passed, 0 failed"
