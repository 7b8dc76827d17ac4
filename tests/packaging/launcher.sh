#!/usr/bin/env bash
# Installs into a temporary prefix and runs the real launcher and program
# (offscreen): the first start fills the user's folder with the defaults, a
# later start keeps what the user changed, arguments reach the program, PATH
# changes nothing,
# and a folder that cannot be made stops the launcher with a message on
# stderr and on the desktop: a notification, or else a window of its own.
#   launcher.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
launched=
trap 'stop_launched; rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
launcher=$prefix/bin/tavrin
program=$prefix/libexec/tavrin/tavrin
defaults=$prefix/share/tavrin
mkdir "$work/home"
folder=$work/home/.local/share/tavrin

# A PATH that would hand the launcher other tools than the system's.
mkdir "$work/evil"
for tool in mkdir cp; do
    printf '#!/bin/sh\ntouch "%s/evil-ran"\nexit 1\n' "$work" >"$work/evil/$tool"
    chmod +x "$work/evil/$tool"
done

# First start: the folder is made and filled; the program runs there and
# gets the arguments as they were given.
run_launcher "$launcher" "$program" HOME="$work/home" PATH="$work/evil:/usr/bin:/bin" \
    -- -platform offscreen -style 'Fusion'
[[ $(readlink "/proc/$launched/cwd") == "$folder" ]] || fail "the program does not run in $folder"
[[ $(tr '\0' '\n' <"/proc/$launched/cmdline") == "$(printf '%s\n' "$program" -platform offscreen -style Fusion)" ]] \
    || fail "the program did not get the arguments: $(tr '\0' ' ' <"/proc/$launched/cmdline")"
[[ $(tr '\0' '\n' <"/proc/$launched/environ" | grep '^TAVRIN_CALLER_DIRECTORY=') == "TAVRIN_CALLER_DIRECTORY=$PWD" ]] \
    || fail "the program is not told the folder the launcher was called from"
stop_launched
check_defaults "$folder" "$defaults"
[[ ! -e $work/evil-ran ]] || fail "the launcher ran tools found on the caller's PATH"

# Second start: changed and own files stay, a removed default comes back, and
# a link the user put there is not written through.
printf 'my own bell' >"$folder/Tavrin-bell1.wav"
printf '5,1,0\r\n0\r\n' >"$folder/Tavrin.cfg"
rm "$folder/Tavrin-bell2.wav"
rm "$folder/Tavrin.HLP"
mkdir "$work/elsewhere"
ln -s "$work/elsewhere/help.html" "$folder/Tavrin.HLP"
run_launcher "$launcher" "$program" HOME="$work/home"
stop_launched
[[ $(cat "$folder/Tavrin-bell1.wav") == "my own bell" ]] || fail "a changed bell was overwritten"
[[ $(od -An -tx1 "$folder/Tavrin.cfg") == $(printf '5,1,0\r\n0\r\n' | od -An -tx1) ]] || fail "Tavrin.cfg was changed"
cmp -s "$defaults/Tavrin-bell2.wav" "$folder/Tavrin-bell2.wav" || fail "a removed default bell was not restored"
[[ -L $folder/Tavrin.HLP && ! -e $work/elsewhere/help.html ]] || fail "the link to the help file was followed or replaced"

# XDG_DATA_HOME chooses the place when it is absolute and is ignored when not.
run_launcher "$launcher" "$program" HOME="$work/home" XDG_DATA_HOME="$work/data"
stop_launched
check_defaults "$work/data/tavrin" "$defaults"
mkdir "$work/cwd"
cd "$work/cwd"
run_launcher "$launcher" "$program" HOME="$work/home2" XDG_DATA_HOME=relative
stop_launched
cd /
[[ ! -e $work/cwd/relative ]] || fail "a relative XDG_DATA_HOME was used"
check_defaults "$work/home2/.local/share/tavrin" "$defaults"

# Stand-ins for notify-send: they record their arguments, one a line, and
# succeed, or fail as on a desktop without a notification service.
fakes=$work/fakes
mkdir -p "$fakes/works" "$fakes/fails" "$fakes/none"
for kind in works fails; do
    status=0
    [[ $kind == fails ]] && status=1
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/notified"\nexit %d\n' "$work" "$status" >"$fakes/$kind/notify-send"
    chmod +x "$fakes/$kind/notify-send"
done
notified_as() { # notified_as URGENCY TITLE MESSAGE: what the stand-in records
    printf '%s\n' --app-name=Tavrin --icon=tavrin --urgency="$1" -- "$2" "$3"
}

# A default that cannot be copied is told on the desktop too, as a plain
# notification, and the timer starts all the same.
mv "$defaults/Tavrin.HLP" "$work/Tavrin.HLP"
rm -f "$work/notified"
run_launcher "$launcher" "$program" HOME="$work/home3" PATH="$fakes/works:/usr/bin:/bin" DISPLAY=:0
stop_launched
mv "$work/Tavrin.HLP" "$defaults/Tavrin.HLP"
[[ -f $work/notified && $(cat "$work/notified") == "$(notified_as normal '学会タイマー (Tavrin)' \
    "「Tavrin.HLP」を作業フォルダー「$work/home3/.local/share/tavrin」にコピーできません。")" ]] \
    || fail "the default that was not copied was not told: $(cat "$work/notified" 2>/dev/null)"

# refuses WHAT EXPECTED SHOWN ENV... [-- ARGS...]: the launcher ends at once
# with status 1 and says why on stderr, in a message that holds EXPECTED.
# With a display (SHOWN is yes) the same words go to the desktop as a
# notification titled $refused_title that stays; without one nothing is
# tried.
refused_title='学会タイマー (Tavrin) を起動できません'
refuses() {
    local what=$1 expected=$2 shown=$3 status=0 message environment=()
    shift 3
    while [[ $# -gt 0 && $1 != -- ]]; do environment+=("$1"); shift; done
    [[ ${1:-} == -- ]] && shift
    rm -f "$work/notified"
    env -i QT_QPA_PLATFORM=offscreen PATH="$fakes/works:/usr/bin:/bin" "${environment[@]}" /usr/bin/timeout 10 \
        "$launcher" "$@" >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq 1 ]] || fail "$what: the launcher exited with $status"
    message=$(sed -n 's/^tavrin: //p' "$work/err")
    [[ $message == *"$expected"* ]] || fail "$what: not the message on stderr: $(cat "$work/err")"
    if [[ $shown == yes ]]; then
        [[ -f $work/notified && $(cat "$work/notified") == "$(notified_as critical "$refused_title" "$message")" ]] \
            || fail "$what: the desktop was not told: $(cat "$work/notified" 2>/dev/null)"
    else
        [[ ! -e $work/notified ]] || fail "$what: a notification without a display"
    fi
}
touch "$work/a-file"
refuses "a file in the place of the data folder" "作業フォルダー「$work/a-file/tavrin」を作成できません。" yes \
    HOME="$work/home" XDG_DATA_HOME="$work/a-file" DISPLAY=:0
refuses "no HOME, on Wayland" "ホームフォルダー (HOME) が分からない" yes XDG_DATA_HOME=relative WAYLAND_DISPLAY=wayland-0
refuses "no display" "作業フォルダー「$work/a-file/tavrin」を作成できません。" no \
    HOME="$work/home" XDG_DATA_HOME="$work/a-file"
mv "$program" "$program.away"
refuses "no program" "タイマーのプログラム「$program」が見つかりません。" yes HOME="$work/home" DISPLAY=:0
# In English by the timer's rule: --language for the run, the choice the
# folder keeps, the desktop's language where the folder was not used before.
refused_title='Tavrin, the conference timer, cannot start'
refuses "no program, --language=en" "The timer's program \"$program\" is not there." yes \
    HOME="$work/home" DISPLAY=:0 LANG=ja_JP.UTF-8 -- --language=en
english_folder=$work/home4/.local/share/tavrin
mkdir -p "$english_folder"
printf '[interface]\nlanguage=en\n' >"$english_folder/Tavrin-options.ini"
printf '8,2,1\r\n1\r\n' >"$english_folder/Tavrin.cfg"
refuses "no program, English kept in the folder" "The timer's program \"$program\" is not there." yes \
    HOME="$work/home4" DISPLAY=:0 LANG=ja_JP.UTF-8
refused_title='学会タイマー (Tavrin) を起動できません'
refuses "no program, a folder used before on an English desktop" "タイマーのプログラム「$program」が見つかりません。" yes \
    HOME="$work/home" DISPLAY=:0 LANG=en_US.UTF-8
refuses "no program, --language=ja over the folder's English" "タイマーのプログラム「$program」が見つかりません。" yes \
    HOME="$work/home4" DISPLAY=:0 -- --language ja
mv "$program.away" "$program"
refused_title='Tavrin, the conference timer, cannot start'
refuses "an English desktop" "Cannot make the working folder \"$work/a-file/tavrin\"." yes \
    HOME="$work/home" XDG_DATA_HOME="$work/a-file" DISPLAY=:0 LANGUAGE=en_GB:ja LANG=ja_JP.UTF-8
refuses "no HOME, English for this run" "The home folder (HOME) is not known" no XDG_DATA_HOME=relative -- --language=EN
refused_title='学会タイマー (Tavrin) を起動できません'
refuses "a C desktop" "作業フォルダー「$work/a-file/tavrin」を作成できません。" no \
    HOME="$work/home" XDG_DATA_HOME="$work/a-file" LC_ALL=C LANG=en_US.UTF-8

# With no notification to be had, the failure opens a small window of its
# own on the display, a real X server; the launcher does not wait for it,
# and Enter closes it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'stop_launched; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
display=:$(cat "$work/display")
for kind in fails none; do
    status=0
    env -i PATH="$fakes/$kind" DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/a-file" \
        /usr/bin/timeout 10 "$launcher" >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq 1 ]] || fail "notify-send $kind: the launcher exited with $status"
    window=
    for _ in $(seq 100); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Tavrin$' 2>/dev/null | head -n 1) || true
        [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n $window ]] || fail "notify-send $kind: no window shows the failure"
    launched=$(DISPLAY=$display xdotool getwindowpid "$window")
    [[ $(readlink "/proc/$launched/exe") == "$prefix/libexec/tavrin/tavrin-notice" ]] \
        || fail "notify-send $kind: the window is not the launcher's"
    sleep 0.5
    DISPLAY=$display xdotool windowfocus --sync "$window" key Return
    for _ in $(seq 50); do kill -0 "$launched" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$launched" 2>/dev/null && fail "notify-send $kind: Enter did not close the window"
    launched=
done

# A display that cannot be reached leaves nobody to see the window: it ends
# quietly with status 1 instead of aborting.
status=0
env -i DISPLAY="$work/no-display:0" PATH=/usr/bin:/bin "$prefix/libexec/tavrin/tavrin-notice" title message \
    >"$work/out" 2>&1 || status=$?
[[ $status -eq 1 ]] || { cat "$work/out" >&2; fail "the window program ended with $status without a display"; }
echo "launcher behaves"
