#!/usr/bin/env bash
# Installs into a temporary prefix and runs the real launcher and program
# (offscreen): the first start fills the user's folder with the defaults, a
# later start keeps what the user changed, arguments and PATH change nothing,
# and a folder that cannot be made stops the launcher with a message.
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
# gets no arguments.
run_launcher "$launcher" "$program" HOME="$work/home" PATH="$work/evil:/usr/bin:/bin" \
    -- -platform xcb --help Tavrin.cfg
[[ $(readlink "/proc/$launched/cwd") == "$folder" ]] || fail "the program does not run in $folder"
[[ $(tr '\0' '\n' <"/proc/$launched/cmdline") == "$program" ]] || fail "the program got arguments"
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

# No folder, no program: a file in the way, or no home at all.
refuses() { # refuses WHAT ENV...
    local what=$1 status=0
    shift
    env -i QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin "$@" timeout 10 "$launcher" \
        >"$work/out" 2>"$work/err" || status=$?
    [[ $status -ne 0 && $status -ne 124 ]] || fail "$what: the launcher exited with $status"
    grep -q 'tavrin: .*フォルダー' "$work/err" || fail "$what: no message on stderr: $(cat "$work/err")"
}
touch "$work/a-file"
refuses "a file in the place of the data folder" HOME="$work/home" XDG_DATA_HOME="$work/a-file"
refuses "no HOME" XDG_DATA_HOME=relative
echo "launcher behaves"
