#!/usr/bin/env bash
# The conference on the real program against a real mosquitto on 127.0.0.1:
# rooms started with --conference=FILE, the organisers' overview with
# --overview=FILE, each on an Xvfb display of its own, all on one session
# bus whose accessibility bus tells what their windows show (widgets.py,
# tiles.py) and when each label changed (ticks.py). One scenario a run:
#   phases    three rooms through green, yellow and red, each tile within a
#             second of its room; a notice from the office to one room; a
#             room killed with SIGKILL, its last will marks it offline
#   outage    the broker killed with SIGKILL and started again on its port:
#             the rooms tick on time and ring their bell meanwhile, the
#             overview shows them silent, then live again
#   stalled   a broker stopped with SIGSTOP and a port nobody listens on:
#             the rooms' clocks tick on time
#   refused   a wrong password, a wrong CA, a CA file without a certificate:
#             one notice each, saying why, and the clock runs on
#   forbidden a topic the ACL forbids: one notice, and the clock runs on
#   hostile   payloads no room sends, on the rooms' topics: the overview's
#             memory stays bounded and the real room's tile right
#   conference-program.sh SCENARIO TAVRIN SOURCE-DIR
set -euo pipefail
# A session bus of its own, and a runtime folder of its own, where the bus
# launcher puts the accessibility bus: the scenarios run side by side.
if [[ -z "${CONFERENCE_SESSION:-}" ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR CONFERENCE_SESSION=$XDG_RUNTIME_DIR
    dbus-run-session -- "$0" "$@" && status=0 || status=$?
    rm -rf "$CONFERENCE_SESSION"
    exit "$status"
fi
scenario=$1
tavrin=$(readlink -f "$2")
source_dir=$(readlink -f "$3")
here=$source_dir/tests/e2e
work=$(mktemp -d)
source "$here/conference.sh"
need_conference_plugin

fail() {
    echo "conference-program.sh $scenario: $*" >&2
    local log
    for log in "$work"/*/tavrin.log "$work"/*/log; do
        [[ -s "$log" ]] && sed "s|^|  ${log#"$work"/}: |" "$log" | tail -n 20 >&2
    done
    exit 1
}
cleanup() {
    conference_cleanup
    [[ -n "${TAVRIN_KEEP_WORK:-}" ]] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
# Whatever ends the run without a word of its own says where it was, also
# inside a function.
set -E
trap 'echo "conference-program.sh $scenario: line $LINENO failed: $BASH_COMMAND" >&2' ERR
passed=0
ok() { echo "ok - $*"; passed=$((passed + 1)); }
now_ns() { date +%s%N; }
secs() { echo $(( 10#${1%:*} * 60 + 10#${1#*:} )); } # secs mm:ss

/usr/bin/python3 "$here/widgets.py" 0 >/dev/null # starts the accessibility bus before the programs look for it
# Every clock text the programs show, with the time it was drawn.
/usr/bin/python3 "$here/ticks.py" 600 >"$work/ticks.txt" 2>"$work/ticks.err" &
pids+=("$!")
wait_for 10 grep -q listening "$work/ticks.txt" || fail "the accessibility bus does not answer: $(cat "$work/ticks.err")"

# room_files NAME LETTER BROKER TALK DISCUSSION [BELLS [USER [LINES...]]]:
# the folder of the room LETTER会場: its Tavrin.cfg and its settings file.
room_files() {
    local name=$1 letter=$2 broker=$3 talk=$4 discussion=$5 bells=${6:-none} user=${7:-room-${2,}}
    shift $(( $# < 7 ? $# : 7 ))
    room_cfg "$work/$name" "$talk" "$discussion" "$bells"
    settings "$work/$name/room.ini" "$broker" "$user" "room=${letter}会場" "$@"
}
# room_start NAME: the room on its own display, with --conference=FILE.
room_start() {
    display_start "$1" || fail "no display with a window manager for $1"
    start_program "$1" "$work/$1" "--conference=$work/$1/room.ini"
}
room() { room_files "$@"; room_start "$1"; }
# start_clock NAME: Start in the room's window (Enter, as the chair presses it).
start_clock() {
    local wid
    wid=$(main_window "$1") || fail "$1: no timer window"
    on "$1" xdotool windowactivate --sync "$wid" key Return
}
overview() { # overview BROKER: the overview alone, on the display "ov"
    settings "$work/ov.ini" "$1" overview
    display_start ov || fail "no display with a window manager for the overview"
    start_program ov "$work" "--overview=$work/ov.ini"
}
tiles() { on ov /usr/bin/python3 "$here/tiles.py" "$(pid_of ov)" "$@"; } # tiles [ROOM]
# tile_shows ROOM TEXT: the room's tile has a label with TEXT in it.
tile_shows() {
    tiles "$1" | awk -F'\t' -v r="$1" -v t="$2" '
        { room = 0; has = 0; for (i = 3; i <= NF; i++) { if ($i == r) room = 1; if (index($i, t)) has = 1 } }
        room && has { found = 1 } END { exit !found }'
}
tile_colour() { tiles "$1" | awk -F'\t' -v r="$1" '{ for (i = 3; i <= NF; i++) if ($i == r) print $1 }'; }
# ticks_on_time PID FROM-NS TO-NS: each second the program drew between the
# two times came within 0.25 s of the time its first one there sets.
ticks_on_time() {
    awk -F'\t' -v pid="$1" -v from="$2" -v to="$3" '
        function seconds(t) { split(t, p, ":"); return p[1] * 60 + p[2] }
        $2 == pid && $1 >= from && $1 <= to {
            s = seconds($3)
            if (n && s == last) next # the same text again (a redraw)
            if (!n) { s0 = s; t0 = $1 }
            late = ($1 - t0) / 1e9 - (s - s0)
            if (late > worst) worst = late
            if (late < early) early = late
            if (n && s != last + 1) { printf "second %d followed %d\n", s, last; bad = 1 }
            last = s; n++
        }
        END {
            printf "%d ticks, latest %.3f s, earliest %.3f s against the first\n", n, worst, early
            if (n < 3 || worst > 0.25 || early < -0.25) bad = 1
            exit bad
        }' "$work/ticks.txt"
}

scenario_phases() {
    need_overview_window
    broker_make b tls acl
    broker_start b
    record b overview "$work/states.txt"
    local r
    for r in A B C; do room "r$r" "$r" b 1 1; done
    overview b
    for r in A B C; do start_clock "r$r"; done
    for r in A B C; do
        wait_for 20 tile_shows "${r}会場" 接続中 || fail "no live tile of ${r}会場: $(tiles)"
        [[ $(tile_colour "${r}会場") == green ]] || fail "${r}会場 does not start green: $(tiles)"
    done
    ok "three rooms joined over TLS and show green on the overview"
    # Emptying the talk minutes puts a running room into its discussion,
    # emptying the discussion's into its time over, at once.
    local box colour t0 seen watcher
    for box in 1 2; do
        [[ $box == 1 ]] && colour=yellow || colour=red
        for r in A B C; do
            on ov /usr/bin/python3 "$here/tiles.py" "$(pid_of ov)" --wait "${r}会場" "$colour" 5 >"$work/seen" &
            watcher=$!
            wait_for 10 grep -q watching "$work/seen" || fail "no tile of ${r}会場 to watch: $(tiles)"
            click_box "r$r" "$box" || fail "r$r: no minute box $box"
            t0=$clicked_at
            wait "$watcher" || fail "${r}会場 turned $colour but its tile did not within 5 s: $(tiles)"
            seen=$(tail -n 1 "$work/seen")
            echo "# ${r}会場 $colour on the overview $(( (seen - t0) / 1000000 )) ms after the click"
            (( seen - t0 < 1000000000 )) || fail "${r}会場's tile turned $colour more than a second after the room"
        done
    done
    ok "each tile turned yellow, then red, within a second of its room"
    # The tile's clock is the room's clock.
    local room_clock tile_clock
    room_clock=$(clock_of rA)
    tile_clock=$(tiles A会場 | cut -f2)
    awk -v a="$room_clock" -v b="$tile_clock" 'BEGIN {
        split(a, p, ":"); split(b, q, ":"); d = p[1] * 60 + p[2] - q[1] * 60 - q[2]; exit !(d >= -1 && d <= 1) }' \
        || fail "A会場 shows $room_clock, its tile $tile_clock"
    ok "a tile's clock is its room's ($room_clock, $tile_clock)"

    # A notice from the office to one room, typed and sent as an organiser
    # does; the same again at once is held back.
    local notice='Finish by 10:30 <b>now</b>'
    click_widget ov label A会場 || fail "no tile of A会場 to click: $(widgets ov | grep label)"
    wait_for 5 label_shows ov 宛先：A会場 || fail "a click on A会場's tile did not choose it: $(widgets ov | grep 宛先)"
    click_widget ov text "" || fail "no notice field on the overview"
    on ov xdotool type --delay 20 "$notice"
    click_widget ov "push button" 送信 || fail "no 送信 on the overview"
    wait_for 10 label_shows rA "$notice" || fail "A会場's chair was not shown the notice: $(widgets rA | grep label)"
    label_shows rB "$notice" && fail "B会場 was shown A会場's notice"
    click_widget ov text "" || fail "the notice field is gone"
    on ov xdotool type --delay 20 "again"
    click_widget ov "push button" 送信
    wait_for 5 label_shows ov '1 回まで' || fail "a second notice at once was not held back: $(widgets ov | grep label)"
    ok "a notice from the office reaches the chosen room's chair as text, and a second at once is held back"

    kill -KILL "$(pid_of rC)"
    t0=$(now_ns)
    wait_for 10 tile_shows "C会場" オフライン || fail "C会場 was killed and its tile does not say offline: $(tiles)"
    echo "# C会場 offline on the overview $(( ($(now_ns) - t0) / 1000000 )) ms after SIGKILL"
    grep -q 'tavrin/c/C会場/state .*"online":false' "$work/states.txt" || fail "no last will of C会場 was published"
    tile_shows "A会場" 接続中 && tile_shows "B会場" 接続中 || fail "the other rooms are no longer live: $(tiles)"
    ok "a room killed with SIGKILL is offline on the overview through its last will"
    finished=1
}

# clock_past NAME mm:ss: the last clock text the room drew comes after it.
clock_past() {
    [[ $(awk -F'\t' -v p="$(pid_of "$1")" '$2 == p { s = $3 } END { print s }' "$work/ticks.txt") > "$2" ]]
}
both_show() { tile_shows A会場 "$1" && tile_shows B会場 "$1"; }
both_published() { grep -q 'tavrin/c/A会場/state' "$1" && grep -q 'tavrin/c/B会場/state' "$1"; }

scenario_outage() {
    need_overview_window
    broker_make b
    broker_start b
    record b overview "$work/states.txt"
    source "$source_dir/scripts/sound-server.sh"
    # A loaded machine may take longer than the server's own wait: once more.
    start_sound_server || { stop_sound_server; start_sound_server; } || fail "the private sound server did not start"
    # A: one minute of talk and none of discussion; bell 3 at 01:00.
    room rA A b 1 0 "$source_dir/assets"
    room rB B b 1 1
    overview b
    start_clock rA
    start_clock rB
    wait_for 20 tile_shows "A会場" 接続中 && wait_for 10 tile_shows "B会場" 接続中 || fail "no live tiles: $(tiles)"
    wait_for 60 clock_past rA 00:40 || fail "A会場's clock did not reach 00:41"
    parec -d bells.monitor --format=s16le --rate=48000 --channels=1 --raw >"$work/heard.raw" &
    local recorder=$! killed restarted
    killed=$(now_ns)
    broker_kill b
    # The rooms drop the broker as the overview does; no tile is live after
    # SilentAfterMs and a margin of 3 s.
    wait_for 20 both_show 応答なし || fail "the rooms are not silent on the overview 20 s after the broker went: $(tiles)"
    echo "# both rooms silent on the overview $(( ($(now_ns) - killed) / 1000000 )) ms after the broker went"
    ok "the overview shows the rooms silent within its stated time"
    wait_for 30 clock_past rA 01:01 || fail "A会場's clock did not pass 01:01"
    # What the sink heard from the kill to here: bell 3 at 01:00 is the only
    # sound of the run.
    kill "$recorder"
    wait "$recorder" 2>/dev/null || true
    broker_start b
    restarted=$(now_ns)
    record b overview "$work/states-again.txt"
    wait_for 15 both_published "$work/states-again.txt" || fail "the rooms did not publish again on the restarted broker"
    ok "the rooms reconnected and published their state again"
    wait_for 15 both_show 接続中 || fail "the overview did not recover: $(tiles)"
    [[ $(tile_colour A会場) == red ]] || fail "A会場 is red in its window but not on the overview: $(tiles)"
    ok "the overview shows both rooms live again, A会場 in red"
    local r
    for r in rA rB; do
        ticks_on_time "$(pid_of $r)" "$killed" "$restarted" || fail "$r's clock was late while the broker was gone"
    done
    ok "both clocks ticked on time while the broker was gone"
    local peak
    peak=$(od -An -v -td2 -w2 "$work/heard.raw" | awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {print m + 0}')
    (( peak >= 1000 )) || fail "no bell was heard while the broker was gone (peak $peak)"
    ok "the bell at 01:00 rang while the broker was gone (peak $peak)"
    finished=1
}

scenario_stalled() {
    broker_make b tls
    broker_start b
    room rA A b 1 1
    # D会場's broker is a port on 127.0.0.1 that nobody listens on.
    room_files rD D b 1 1 none room-d
    sed -i "s/^port=.*/port=$(free_port)/" "$work/rD/room.ini"
    room_start rD
    start_clock rA
    start_clock rD
    wait_for 20 label_shows rA 本部に接続中 || fail "A会場 does not say it is connected: $(widgets rA | grep 本部)"
    wait_for 20 label_matches rD '本部に未接続|本部に接続できません' || fail "D会場 does not say it is not connected"
    local from to
    from=$(now_ns)
    broker_signal b STOP
    # The link notices a broker that answers nothing within its keep-alive
    # (10 s) and another keep-alive for the answer.
    wait_for 30 not_connected rA || fail "A会場 still says connected 30 s after the broker stopped answering"
    echo "# A会場 says it is not connected $(( ($(now_ns) - from) / 1000000 )) ms after SIGSTOP"
    to=$(now_ns)
    broker_signal b CONT
    ticks_on_time "$(pid_of rA)" "$from" "$to" || fail "A会場's clock was late while the broker answered nothing"
    ticks_on_time "$(pid_of rD)" "$from" "$to" || fail "D会場's clock was late while its broker could not be reached"
    ok "the clocks ticked on time beside a stopped broker and an unreachable port"
    wait_for 40 label_shows rA 本部に接続中 || fail "A会場 did not connect again after SIGCONT"
    ok "the room connected again once the broker answered"
    finished=1
}
not_connected() { ! label_shows "$1" 本部に接続中 && label_matches "$1" 本部に; }

# notices NAME: every label of the program, in any of its windows, that
# tells of a refusal, with its window.
notices() {
    widgets "$1" | awk -F'\t' '$2 == "label" && $3 ~ /パスワード|証明書|許可|拒否|権限/ { print $1 "\t" $3 }' | sort -u
}
notice_of() { notices "$1" | grep -E -q "$2"; }
scenario_refused() {
    broker_make b tls acl
    broker_start b
    room_files rP A b 1 1
    printf 'not-the-password\n' >"$work/rP/room.ini.pw"
    room_files rT B b 1 1
    sed -i "s|^cafile=.*|cafile=$work/b/other-ca.crt|" "$work/rT/room.ini"
    # A CA file that holds no certificate at all: told apart from a CA that
    # does not vouch for the broker.
    room_files rU C b 1 1
    echo "not a certificate" >"$work/rU/garbage.crt"
    sed -i "s|^cafile=.*|cafile=$work/rU/garbage.crt|" "$work/rU/room.ini"
    local r
    for r in rP rT rU; do room_start "$r"; start_clock "$r"; done
    wait_for 30 notice_of rP パスワード || fail "no notice of the refused password: $(widgets rP | grep label)"
    wait_for 30 notice_of rT 証明書 || fail "no notice of the refused certificate: $(widgets rT | grep label)"
    wait_for 30 notice_of rU 証明書 || fail "no notice of the CA file without a certificate: $(widgets rU | grep label)"
    just_one_notice rP rT rU
    [[ "$(cut -f2 "$work/rT.notices" | sed "s|$work/[^ ）]*||g")" != "$(cut -f2 "$work/rU.notices" | sed "s|$work/[^ ）]*||g")" ]] \
        || fail "a CA that does not vouch for the broker is told as a file without a certificate"
    clock_runs rP
    clock_runs rT
    ok "a wrong password, a wrong CA and a CA file without a certificate: one notice each, saying so, and the clock runs on"
    finished=1
}

# just_one_notice NAME...: what each program tells of its refusal is the
# same after the link's next tries: the mark and one notice at most.
just_one_notice() {
    local r
    for r in "$@"; do notices "$r" >"$work/$r.notices"; done
    sleep 5
    for r in "$@"; do
        echo "# $r: $(cut -f2 "$work/$r.notices" | tr '\n' ' ')"
        notices "$r" | diff -q - "$work/$r.notices" >/dev/null || fail "$r's notices changed: $(notices "$r")"
        (( $(wc -l <"$work/$r.notices") <= 2 )) || fail "$r shows more than one notice: $(cat "$work/$r.notices")"
    done
}
clock_runs() { # clock_runs NAME: the clock shows another time 2 s later
    local a b
    a=$(clock_of "$1")
    sleep 2
    b=$(clock_of "$1")
    [[ -n "$a" && "$a" != "$b" ]] || fail "$1's clock stands at $a beside the notice"
}

scenario_forbidden() {
    broker_make b tls acl
    broker_start b
    # room-c may write C会場's topics only, not D会場's.
    room rL D b 1 1 none room-c
    start_clock rL
    wait_for 30 notice_of rL '許可|拒否|権限' || fail "no notice of the topic the broker forbids: $(widgets rL | grep label)"
    just_one_notice rL
    clock_runs rL
    ok "a topic the broker forbids: one notice, saying so, and the clock runs on"
    finished=1
}

scenario_hostile() {
    need_overview_window
    broker_make b
    broker_start b
    record b overview "$work/states.txt"
    room rA A b 1 1
    overview b
    start_clock rA
    wait_for 20 tile_shows "A会場" 接続中 || fail "no live tile of A会場: $(tiles)"
    local before after template
    before=$(awk '/^VmRSS/ { print $2 }' "/proc/$(pid_of ov)/status")
    template=$work/template.json
    grep 'tavrin/c/A会場/state' "$work/states.txt" | tail -n 1 | cut -d' ' -f3- >"$template"
    /usr/bin/python3 "$here/hostile.py" "$(broker_port b)" intruder pw-intruder "$template" "A会場" 10000 \
        || fail "the hostile payloads could not be sent"
    sleep 3
    kill -0 "$(pid_of ov)" || fail "the overview ended"
    after=$(awk '/^VmRSS/ { print $2 }' "/proc/$(pid_of ov)/status")
    echo "# the overview's VmRSS: $before kB before, $after kB after"
    (( after - before < 80000 )) || fail "the overview grew by $(( (after - before) / 1024 )) MB"
    ok "the overview outlived the payloads and stayed within its memory"
    # One reading of the 256 tiles, which takes seconds: the room's clock
    # before and after it bounds the tile's.
    local first last tile count
    first=$(clock_of rA)
    tiles >"$work/tiles.txt"
    last=$(clock_of rA)
    tile=$(awk -F'\t' '{ for (i = 3; i <= NF; i++) if ($i == "A会場") print }' "$work/tiles.txt")
    [[ "$tile" == *接続中* ]] || fail "A会場's tile is no longer live: $tile"
    [[ $(cut -f1 <<<"$tile") == green ]] || fail "A会場's tile is not green: $tile"
    tile_clock=$(cut -f2 <<<"$tile")
    (( $(secs "$first") - 1 <= $(secs "$tile_clock") && $(secs "$tile_clock") <= $(secs "$last") )) \
        || fail "A会場's tile shows $tile_clock while the room went from $first to $last"
    count=$(wc -l <"$work/tiles.txt")
    (( count <= 257 )) || fail "$count tiles, more than the overview shows"
    # Published before the invented rooms, so within the rooms shown.
    grep -F '<img src=x onerror=alert(1)>' "$work/tiles.txt" | grep -q -F '<b>x</b>' \
        || fail "no tile shows the room <img src=x onerror=alert(1)> and its talk as text: $(grep -F '<' "$work/tiles.txt")"
    grep -q $'\e' "$work/tiles.txt" && fail "a control character reached a tile"
    room_clock="$first-$last"
    ok "A会場's tile still follows the room ($room_clock, $tile_clock) among $count tiles; names are text"
    finished=1
}

finished=
"scenario_$scenario"
# A shell error in an expansion leaves a function without a word; not here.
[[ -n "$finished" ]] || fail "the scenario ended before its end"
# No password reached a program's output.
for pw in "$work"/*.pw "$work"/*/*.pw; do
    [[ -f "$pw" ]] || continue
    for log in "$work"/tavrin.log "$work"/*/tavrin.log; do
        [[ -f "$log" ]] && grep -qF "$(cat "$pw")" "$log" && fail "a password stands in ${log#"$work"/}"
    done
done
ok "no password in the programs' output"
echo "$passed passed, 0 failed"
