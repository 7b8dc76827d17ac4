#!/usr/bin/env bash
# The real program's question before saving without a backup, read from
# outside over the accessibility bus (widgets.py) on a session bus of its
# own: its buttons say what they do, in place of Qt's Yes and No, and each
# does what it says.
#   with-xorg.sh dbus-run-session -- backup-question.sh TAVRIN
set -euo pipefail
tavrin=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
source "$here/x11.sh"
work=$(mktemp -d)
app=
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "backup-question.sh: $*" >&2
    [[ -f "$work/tavrin.log" ]] && sed 's/^/  tavrin: /' "$work/tavrin.log" >&2
    exit 1
}
wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds
    local tries=$(( $1 * 10 )); shift
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
widgets() { "$here/widgets.py" "$app"; }
# shows ROLE NAME: a showing widget of that role is named exactly NAME.
shows() { widgets | awk -F'\t' -v r="$1" -v n="$2" '$2 == r && $3 == n { found = 1 } END { exit !found }'; }
# click ROLE NAME: a left click in the middle of that widget.
click() {
    local box
    box=$(widgets | awk -F'\t' -v r="$1" -v n="$2" '$2 == r && $3 == n { print $5; exit }')
    [[ -n "$box" ]] || fail "no $1 \"$2\" to click"
    read -r x y w h <<<"$box"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}

start_wm
"$here/widgets.py" 0 >/dev/null # starts the accessibility bus before the program looks for it
# A settings file it cannot read, and every name for its backup taken.
printf '8,2\r\n' >"$work/Tavrin.cfg"
for n in $(seq 0 999); do
    [[ $n -eq 0 ]] && bak=Tavrin.cfg.bak || bak=Tavrin.cfg.bak.$n
    echo "$n" >"$work/$bak"
done
(cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$tavrin" >"$work/tavrin.log" 2>&1) &
app=$!
main=$(window_id 'Tavrin   ver\. 1\.3$') || fail "no window"
wait_settled "$main"

click 'push button' 終了
wait_for 10 shows 'push button' 保存する || fail "the question has no button 保存する: $(widgets)"
shows 'push button' 保存しない || fail "the question has no button 保存しない: $(widgets)"
! widgets | grep -Pq '\tpush button\t(&?Yes|&?No|はい|いいえ)' || fail "the question has Yes/No: $(widgets)"
click 'push button' 保存しない
wait_for 10 eval '! shows "push button" 保存する' || fail "保存しない left the question open"
kill -0 "$app" || fail "保存しない ended the program"
# The other answer saves without the backup and ends the program.
click 'push button' 終了
wait_for 10 shows 'push button' 保存する || fail "the question did not come back"
click 'push button' 保存する
wait_exit "$app" || fail "保存する did not end the program"
[[ $(head -c 5 "$work/Tavrin.cfg") != $'8,2\r\n' ]] || fail "保存する did not write the settings"
[[ $(cat "$work/Tavrin.cfg.bak") == 0 ]] || fail "保存する touched another file's backup name"
