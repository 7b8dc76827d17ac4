#!/usr/bin/env bash
# The interface's two languages on the real program, under Xvfb with a
# window manager, read from outside over the accessibility bus (widgets.py)
# of a session bus of its own, the bells recorded at the private sound
# server's sink:
#   1. a first start on a Japanese desktop: Qt's file dialog (プログラムを
#      開く…) in Qt's own Japanese, and nothing writes a language (the
#      minute boxes have no edit menu of their own, and Qt's menus are not
#      on the accessibility bus: the edit menus are walked in-process);
#   2. English chosen in the context menu (表示言語 / Language > English,
#      walked with the keyboard):
#      the captions turn English, the options file says language=en, a
#      restart comes up in English, and its Exit writes the default
#      Tavrin.cfg, the design's Japanese banners in it;
#   3. English runs through every phase with banners of the chair's own in
#      Tavrin.cfg, shown as written: three programs side by side, so that
#      the whole takes a minute: talk with the warning bell then the
#      discussion (1+1 minutes), the time over (0+1), the minutes over
#      (0+0); each banner read when due, the bells heard at the sink;
#   4. the browser view's pages of an English run (the clock's and the
#      session's), in headless Chromium: their fixed texts English.
#   languages.sh TAVRIN SOURCE-DIR
set -euo pipefail
if [[ -z "${LANGUAGES_INNER:-}" ]]; then
    export LANGUAGES_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" "$@"
fi
tavrin=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
here=$source_dir/tests/e2e
source "$here/x11.sh"
source "$source_dir/scripts/sound-server.sh"
work=$(mktemp -d)
apps=()
recorder=
cleanup() {
    local pid
    for pid in "${apps[@]}" $recorder; do kill "$pid" 2>/dev/null || true; done
    stop_sound_server
    [[ -n "${TAVRIN_KEEP_WORK:-}" ]] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "languages.sh: $*" >&2
    local log
    for log in "$work"/*/tavrin.log; do
        [[ -s "$log" ]] && sed "s|^|  ${log#"$work"/}: |" "$log" | tail -n 20 >&2
    done
    exit 1
}
passed=0
ok() { echo "ok - $*"; passed=$((passed + 1)); }
wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds
    local tries=$(( $1 * 10 )); shift
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
widgets() { /usr/bin/python3 "$here/widgets.py" "$1"; } # widgets PID
# shows PID ROLE NAME: a showing widget of that role is named exactly NAME.
shows() { widgets "$1" | awk -F'\t' -v r="$2" -v n="$3" '$2 == r && $3 == n { f = 1 } END { exit !f }'; }
# has PID ROLE NAME-REGEX: a showing widget of that role has a name matching.
has() { widgets "$1" | awk -F'\t' -v r="$2" -v n="$3" '$2 == r && $3 ~ n { f = 1 } END { exit !f }'; }
click_item() { # click_item PID ROLE NAME-REGEX [BUTTON]: a click in the middle of it
    local box
    box=$(widgets "$1" | awk -F'\t' -v r="$2" -v n="$3" '$2 == r && $3 ~ n { print $5; exit }')
    [[ -n "$box" ]] || return 1
    read -r x y w h <<<"$box"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click "${4:-1}"
}
# start NAME [ARGUMENTS...]: the program in $work/NAME, on a Japanese desktop.
start() {
    local name=$1; shift
    (cd "$work/$name" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$tavrin" "$@" >tavrin.log 2>&1) &
    apps+=("$!")
    pid=$!
}
# settings FOLDER TALK DISCUSSION: Tavrin.cfg with the warning bell on, the
# default bells, and banners of the chair's own (Shift-JIS).
banners=(発表中 質疑応答 終了時刻 分経過)
settings() {
    mkdir -p "$1"
    cp "$source_dir"/assets/Tavrin-bell*.wav "$1/"
    {
        printf '%s,%s,0\r\n1\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n' "$2" "$3"
        printf '%s\r\n' "${banners[@]}" | iconv -f UTF-8 -t CP932
    } >"$1/Tavrin.cfg"
}
# Any kana, kanji or full-width character, outside the chair's banners.
japanese() { grep -P '[\x{3000}-\x{30FF}\x{3400}-\x{9FFF}\x{FF00}-\x{FFEF}]' | grep -v -F -e 発表中 -e 質疑応答 -e 終了時刻 -e 分経過; }
# japanese_shown PID: the names and texts of its widgets that are Japanese,
# but for the banners (labels over 40 px high), the chair's own words even
# when they are the design's defaults.
japanese_shown() {
    widgets "$1" | awk -F'\t' '{ split($5, box, " ") } !($2 == "label" && box[4] > 40) { print $3 "\t" $4 }' | japanese
}

start_wm || fail "no window manager"
start_sound_server
/usr/bin/python3 "$here/widgets.py" 0 >/dev/null # starts the accessibility bus before the programs look for it

# 1. A first start on a Japanese desktop.
mkdir "$work/first"
start first
first=$pid
main=$(window_id 'Tavrin   ver\. 1\.3$') || fail "no window at the first start"
wait_settled "$main"
xdotool windowactivate --sync "$main"
# Qt's menus are not on the accessibility bus, so the room's menu is walked
# with the keyboard, each step checked by what it opens. Its sixth entry,
# プログラムを開く…, opens Qt's file dialog beside the clock.
room_menu() { xdotool mousemove --window "$main" 900 400 click 3; sleep 0.5; }
room_menu
xdotool key Down Down Down Down Down Down Return
wait_for 20 has "$first" 'push button' '^キャンセル$' \
    || fail "no file dialog in Japanese from プログラムを開く…: $(widgets "$first" | grep -v '^学会タイマー')"
dialog=$(widgets "$first" | grep -v '^学会タイマー')
for text in 'label	ファイル名:' 'push button	開く' 'push button	キャンセル'; do
    grep -q "$text" <<<"$dialog" || fail "Qt's file dialog has no $text: $dialog"
done
! grep -Eq '	(&?Cancel|File &?name:|Files of type:|&?Open)	' <<<"$dialog" || fail "Qt's file dialog is in English: $dialog"
click_item "$first" 'push button' '^キャンセル$' || fail "no キャンセル to click"
wait_for 10 eval '! has "$first" "push button" "^キャンセル$"' || fail "the file dialog stayed"
[[ ! -e "$work/first/Tavrin-options.ini" ]] || ! grep -q '^language' "$work/first/Tavrin-options.ini" \
    || fail "a Japanese first start wrote a language: $(cat "$work/first/Tavrin-options.ini")"
ok "a first start on a Japanese desktop: Qt's file dialog is in Qt's Japanese, and no language is written"

# 2. English from the context menu: 表示言語 / Language, its last entry,
# then English, the second of its two.
room_menu
xdotool key Up Right Down Return
wait_for 10 shows "$first" 'push button' Start \
    || fail "Start is not in English after 表示言語 / Language > English, the last entry of the menu: $(widgets "$first")"
grep -q '^language=en' "$work/first/Tavrin-options.ini" || fail "the options file keeps no language=en"
left=$(japanese_shown "$first") && fail "Japanese left after the switch: $left"
close_window "$main"
wait_exit "$first" || fail "the first program did not end"
start first
restarted=$pid
main=$(window_id 'Tavrin.*1\.3$') || fail "no window at the restart"
wait_for 20 shows "$restarted" 'push button' Start || fail "the restart is not in English: $(widgets "$restarted")"
# Exit in English writes the design's default file, its Japanese banners too.
click_item "$restarted" 'push button' '^Exit$' || fail "no Exit to click"
wait_exit "$restarted" || fail "Exit did not end the program"
defaults=$(printf '8,2,1\r\n1\r\nTavrin-bell1.wav\r\nTavrin-bell2.wav\r\nTavrin-bell3.wav\r\n\x8c\xfb\x89\x89\x8e\x9e\x8a\xd4\r\n\x93\xa2\x98\x5f\x8e\x9e\x8a\xd4\r\n\x8e\x9e\x8a\xd4\x92\xb4\x89\xdf\r\n\x95\xaa\x92\xb4\x89\xdf\r\n' | od -An -tx1)
[[ "$(od -An -tx1 "$work/first/Tavrin.cfg" 2>/dev/null)" == "$defaults" ]] \
    || fail "Exit in English did not write the default Tavrin.cfg: $(od -An -tx1 "$work/first/Tavrin.cfg" 2>&1)"
ok "English chosen from the menu is kept (language=en), comes back at the restart, and its Exit writes the default Tavrin.cfg"

# 3. Every phase in English, the chair's banners as written. The options
# file English wrote is the one the runs start with.
settings "$work/talk" 1 1
settings "$work/over" 0 1
settings "$work/minutes" 0 0
for run in talk over minutes; do cp "$work/first/Tavrin-options.ini" "$work/$run/"; done
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '[web]\nenabled=true\nport=%s\naddress=127.0.0.1\n' "$port" >>"$work/talk/Tavrin-options.ini"
parec -d bells.monitor --format=s16le --rate=48000 --channels=1 --raw >"$work/heard.raw" &
recorder=$!
declare -A pids
for run in talk over minutes; do
    start "$run"
    pids[$run]=$pid
done
all_up() {
    local r
    for r in talk over minutes; do shows "${pids[$r]}" 'push button' Start || return 1; done
}
wait_for 30 all_up || fail "the three runs are not all up in English"
started=$(date +%s)
for run in talk over minutes; do
    # Each window by its process, then Enter on its Start.
    wid=$(xdotool search --all --onlyvisible --pid "${pids[$run]}" --name 'Tavrin.*1\.3$' | head -n 1)
    xdotool windowactivate --sync "$wid" key Return
done
# label PID TEXT: the program shows a label with exactly TEXT.
label() { shows "$1" label "$2"; }
wait_for 10 label "${pids[talk]}" 発表中 || fail "the talk banner is not the chair's 発表中: $(widgets "${pids[talk]}")"
wait_for 10 label "${pids[minutes]}" 終了時刻 || fail "the over banner is not the chair's 終了時刻"
wait_for 10 label "${pids[over]}" 質疑応答 || fail "the discussion banner is not the chair's 質疑応答"
sleep 2
peak() { od -An -v -td2 -w2 "$work/heard.raw" | awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {print m + 0}'; }
(( $(peak) >= 1000 )) || fail "no bell heard at the start (the warning, the talk's end, the total's end)"
for run in talk over minutes; do
    left=$(japanese_shown "${pids[$run]}") && fail "$run: Japanese shown in English: $left"
done
ok "the runs start in English with the chair's banners (bells heard, peak $(peak))"

# 4. The browser view's pages of the English run, in headless Chromium: the
# clock's and the session's.
for path in / /programme; do
    page=$(timeout 60 chromium --headless=new --no-sandbox --disable-gpu --virtual-time-budget=5000 \
        --dump-dom "http://127.0.0.1:$port$path" 2>/dev/null) || fail "no page $path from the browser view on 127.0.0.1:$port"
    grep -qi '<html' <<<"$page" || fail "no page $path from the browser view: $page"
    fixed=$(sed -e 's/<[^>]*>/\n/g' <<<"$page" | japanese) && fail "the page $path is not English: $fixed"
done
ok "the browser view's pages are English"

# The minute turns: the discussion, the time over, the minutes over.
until (( $(date +%s) - started >= 61 )); do sleep 0.5; done
wait_for 10 label "${pids[talk]}" 質疑応答 || fail "the discussion banner is not the chair's 質疑応答"
wait_for 10 label "${pids[over]}" 終了時刻 || fail "the over banner is not the chair's 終了時刻"
# The count of minutes stands before the chair's words, as the design writes it.
wait_for 10 has "${pids[minutes]}" label '^ ?1分経過$' || fail "the minutes over are not 1分経過: $(widgets "${pids[minutes]}" | grep label)"
for run in talk over minutes; do
    left=$(japanese_shown "${pids[$run]}") && fail "$run: Japanese shown in English: $left"
done
grep -q '^language=en' "$work/talk/Tavrin-options.ini" || fail "the run lost language=en"
ok "every phase in English with the chair's banners as written"
echo "$passed passed, 0 failed"
