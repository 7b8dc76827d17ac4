# Sourced by the conference's end-to-end tests: a real mosquitto broker on
# 127.0.0.1 and a free port, written and started by the test (the same
# configuration as tests/conference/broker.h), the rooms' and the overview's
# settings files, a recorder of every state message with its arrival time,
# and the real programs, each on an Xvfb display of its own so that no window
# covers another. Every wait is bounded.
#
# Needs: $work (a folder of the test's own), $here (this folder), $tavrin.

free_port() { /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds, tried at least once
    local end=$(( $(date +%s%N) + $1 * 1000000000 )); shift
    while :; do
        "$@" >/dev/null 2>&1 && return 0
        (( $(date +%s%N) < end )) || return 1
        sleep 0.1
    done
}

pids=()
conference_cleanup() {
    local p
    for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}

# The plug-in is built beside the program (or in the plug-ins' folder of the
# build); without it there is nothing to test, and the test says so.
need_conference_plugin() {
    local dir
    dir=$(dirname "$(dirname "$tavrin")")
    if ! find "$dir" -maxdepth 3 -name 'libtavrin-conference*.so' 2>/dev/null | grep -q .; then
        echo "************************************************************************" >&2
        echo "SKIPPED: the conference plug-in (libtavrin-conference) is not built" >&2
        echo "beside $tavrin; nothing of the conference can be run." >&2
        echo "************************************************************************" >&2
        exit 77
    fi
}

# The overview window is built into the plug-in only where its source is in
# the tree; a scenario that needs it says so and is skipped without it.
need_overview_window() {
    if [[ ! -f "$source_dir/ui/overviewwindow.cpp" ]]; then
        echo "************************************************************************" >&2
        echo "SKIPPED: the overview window (ui/overviewwindow.cpp) is not in this tree;" >&2
        echo "this scenario reads the rooms' tiles on it." >&2
        echo "************************************************************************" >&2
        exit 77
    fi
}

# broker_make NAME [tls] [acl]: a broker's folder $work/NAME with its users
# (room-a to room-d for the rooms A会場 to D会場, overview, intruder; each
# password is "pw-" and the name), a free port in $work/NAME/port, and with "acl" the ACL by which each
# room writes only its own topics and reads its notices, and the overview
# reads all rooms and writes notices. With "tls": a CA, a server certificate
# for 127.0.0.1 and an unrelated CA (other-ca.crt).
broker_make() {
    local name=$1 tls=${2:-} acl=${3:-} d=$work/$1 u
    mkdir -p "$d"
    : >"$d/passwd"
    for u in room-a room-b room-c room-d overview intruder; do
        mosquitto_passwd -b "$d/passwd" "$u" "pw-$u" >/dev/null 2>&1
    done
    free_port >"$d/port"
    {
        echo "listener $(cat "$d/port") 127.0.0.1"
        echo "allow_anonymous false"
        echo "password_file $d/passwd"
        [[ "$acl" == acl ]] && echo "acl_file $d/acl"
        if [[ "$tls" == tls ]]; then
            echo "cafile $d/ca.crt"
            echo "certfile $d/server.crt"
            echo "keyfile $d/server.key"
        fi
        # As root the broker would become the user "mosquitto", who cannot
        # read this folder.
        [[ $(id -u) -eq 0 ]] && echo "user root"
        echo "persistence false"
        echo "log_dest stdout"
        echo "log_type error"
        echo "log_type warning"
        echo "log_type notice"
    } >"$d/mosquitto.conf"
    if [[ "$acl" == acl ]]; then
        # The conference id is "c" in every test.
        {
            for u in A B C D; do
                printf 'user room-%s\ntopic write tavrin/c/%s会場/state\ntopic read tavrin/c/%s会場/notice\n\n' \
                    "${u,}" "$u" "$u"
            done
            printf 'user overview\ntopic read tavrin/c/+/state\ntopic write tavrin/c/+/notice\n\n'
            printf 'user intruder\ntopic read tavrin/c/+/state\n'
        } >"$d/acl"
    fi
    if [[ "$tls" == tls ]]; then
        local c
        for c in ca other-ca; do
            openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$c" \
                -keyout "$d/$c.key" -out "$d/$c.crt" >/dev/null 2>&1
        done
        echo "subjectAltName=IP:127.0.0.1,DNS:localhost" >"$d/server.ext"
        openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$d/server.key" \
            -out "$d/server.csr" >/dev/null 2>&1
        openssl x509 -req -in "$d/server.csr" -CA "$d/ca.crt" -CAkey "$d/ca.key" -CAcreateserial \
            -days 2 -extfile "$d/server.ext" -out "$d/server.crt" >/dev/null 2>&1
    fi
}

broker_port() { cat "$work/$1/port"; }

# broker_start NAME: starts (again, on the same port) and waits until it
# takes connections (10 s); its pid in $work/NAME/pid.
broker_start() {
    local d=$work/$1
    mosquitto -c "$d/mosquitto.conf" >>"$d/log" 2>&1 &
    echo $! >"$d/pid"
    pids+=("$!")
    wait_for 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$(cat "$d/port")" \
        || { echo "the broker $1 did not start" >&2; cat "$d/log" >&2; return 1; }
}
broker_signal() { kill "-$2" "$(cat "$work/$1/pid")"; }
broker_kill() { # SIGKILL, and waits for it to be gone
    local pid
    pid=$(cat "$work/$1/pid")
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
}

# settings FILE BROKER USER [LINES...]: a room's or the overview's settings,
# [conference] with the broker's host and port, id "c", the user's password
# file beside it (mode 0600); plain TCP unless the broker has TLS.
settings() {
    local file=$1 broker=$2 user=$3 d=$work/$2; shift 3
    {
        echo "[conference]"
        echo "host=127.0.0.1"
        echo "port=$(cat "$d/port")"
        if [[ -f "$d/ca.crt" ]]; then echo "tls=true"; echo "cafile=$d/ca.crt"; else echo "tls=false"; echo "plain=true"; fi
        echo "id=c"
        if [[ -n "$user" ]]; then
            echo "user=$user"
            printf 'pw-%s\n' "$user" >"$file.pw"
            chmod 600 "$file.pw"
            echo "passwordfile=$file.pw"
        fi
        local line
        for line in "$@"; do echo "$line"; done
    } >"$file"
}

# record BROKER USER FILE: every state message of the conference, one line
# each: "<arrival, s.ns since the epoch> <topic> <payload>". Retained ones too.
record() {
    local d=$work/$1 tls=()
    [[ -f "$d/ca.crt" ]] && tls=(--cafile "$d/ca.crt")
    mosquitto_sub -h 127.0.0.1 -p "$(cat "$d/port")" "${tls[@]}" -u "$2" -P "pw-$2" -q 1 -V mqttv5 \
        -t 'tavrin/c/+/state' -F '%U %t %p' >>"$3" 2>>"$3.err" &
    pids+=("$!")
}

# Tavrin.cfg of a room: TALK and DISCUSSION minutes, no warning bell, the
# elapsed time shown, bell files BELLS ("none" for silent ones).
room_cfg() {
    local dir=$1 talk=$2 discussion=$3 bells=${4:-none}
    mkdir -p "$dir"
    if [[ "$bells" == none ]]; then
        printf '%s,%s,0\r\n0\r\nnone1.wav\r\nnone2.wav\r\nnone3.wav\r\n' "$talk" "$discussion" >"$dir/Tavrin.cfg"
    else
        cp "$bells"/Tavrin-bell*.wav "$dir/"
        printf '%s,%s,0\r\n0\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n' "$talk" "$discussion" >"$dir/Tavrin.cfg"
    fi
    printf '\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n' >>"$dir/Tavrin.cfg"
    printf '\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n' >>"$dir/Tavrin.cfg"
}

# display_start NAME: an Xvfb of its own with openbox; its DISPLAY in
# $work/NAME.display.
display_start() {
    local n
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/$1.displayfd" >/dev/null 2>&1 &
    pids+=("$!")
    wait_for 10 test -s "$work/$1.displayfd" || { echo "Xvfb $1 did not start" >&2; return 1; }
    n=$(head -n 1 "$work/$1.displayfd" | tr -d '[:space:]')
    echo ":$n" >"$work/$1.display"
    local try
    for try in 1 2; do
        DISPLAY=":$n" openbox >>"$work/$1.openbox.log" 2>&1 &
        pids+=("$!")
        wait_for 20 bash -c "DISPLAY=:$n xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" && return 0
        kill "$!" 2>/dev/null || true
    done
    echo "openbox did not take the display of $1: $(tail -n 3 "$work/$1.openbox.log")" >&2
    return 1
}
on() { DISPLAY=$(cat "$work/$1.display") "${@:2}"; } # on NAME COMMAND...: on that display

# start_program NAME DIR ARGS...: the real program in DIR on the display
# NAME, readable over the accessibility bus; its pid in $work/NAME.pid.
start_program() {
    local name=$1 dir=$2; shift 2
    (cd "$dir" && DISPLAY=$(cat "$work/$name.display") QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        exec "$tavrin" "$@" >"$dir/tavrin.log" 2>&1) &
    echo $! >"$work/$name.pid"
    pids+=("$!")
}
pid_of() { cat "$work/$1.pid"; }

# main_window NAME: the timer's window on that display once it is mapped and
# settled; fails at once when the program has ended.
main_window() {
    local wid pid
    pid=$(pid_of "$1")
    for _ in $(seq 1200); do
        kill -0 "$pid" 2>/dev/null || { echo "$1 ended before its window was shown" >&2; return 1; }
        wid=$(on "$1" xdotool search --onlyvisible --name 'Tavrin   ver\. 1\.3$' 2>/dev/null | head -n 1) || true
        [[ -n "$wid" ]] && { on "$1" bash -c "source '$here/x11.sh'; wait_settled $wid" >/dev/null; echo "$wid"; return 0; }
        sleep 0.05
    done
    echo "$1 showed no window" >&2
    return 1
}

widgets() { /usr/bin/python3 "$here/widgets.py" "$(pid_of "$1")"; }
# label_shows NAME TEXT: a label of the program NAME shows TEXT.
label_shows() {
    widgets "$1" | awk -F'\t' -v t="$2" '$2 == "label" && index($3, t) { found = 1 } END { exit !found }'
}
label_matches() { # label_matches NAME REGEX
    widgets "$1" | awk -F'\t' -v t="$2" '$2 == "label" && $3 ~ t { found = 1 } END { exit !found }'
}
# clock_of NAME: the text of the timer's clock (the first label of mm:ss).
clock_of() {
    widgets "$1" | awk -F'\t' '$2 == "label" && $3 ~ /^[0-9][0-9]:[0-9][0-9]$/ { print $3; exit }'
}
# click_widget NAME ROLE TEXT: a mouse click amid the first widget of that
# role whose name is TEXT, in the program NAME's windows.
click_widget() {
    local box
    box=$(widgets "$1" | awk -F'\t' -v r="$2" -v t="$3" '$2 == r && $3 == t { print $5; exit }')
    [[ -n "$box" ]] || return 1
    set -- "$1" $box
    on "$1" xdotool mousemove $(( $2 + $4 / 2 )) $(( $3 + $5 / 2 )) click 1
}
# click_box NAME N: a mouse click in the timer's Nth text box (1: talk
# minutes, 2: discussion minutes), which empties it and recalculates; the
# wall clock ns just before the click in $clicked_at.
click_box() {
    local box
    box=$(widgets "$1" | awk -F'\t' -v n="$2" '$2 == "text" && ++i == n { print $5; exit }')
    [[ -n "$box" ]] || return 1
    set -- "$1" $box
    clicked_at=$(date +%s%N)
    on "$1" xdotool mousemove $(( $2 + $4 / 2 )) $(( $3 + $5 / 2 )) click 1
}
