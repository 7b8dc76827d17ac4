#!/usr/bin/env bash
# Builds the .deb with CPack, installs it on this machine with apt-get, starts
# the installed launcher for a fresh user, and removes the package again,
# checking that it leaves none of its files behind. Needs root; the package
# is removed at the end whatever happens.
#   deb.sh BUILD-DIR
set -euo pipefail
build=$(readlink -f "$1")
. "$(dirname "$0")/lib.sh"
skip() {
    echo "SKIP: $*"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "installing the package needs root"
if dpkg-query -W -f='${Status}' tavrin 2>/dev/null | grep -q 'install ok installed'; then
    skip "a tavrin package is installed already; it is left alone"
fi

work=$(mktemp -d)
launched=
installed=
cleanup() {
    stop_launched
    [[ -n $installed ]] && dpkg -r tavrin >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

build_deb "$build" "$work/out"

[[ $(dpkg-deb -f "$deb" Package) == tavrin ]] || fail "the package is not called tavrin"
[[ $(dpkg-deb -f "$deb" Version) == 1.3.0-1 ]] || fail "the package version is not 1.3.0-1"
depends=$(dpkg-deb -f "$deb" Depends)
# libmosquitto1 comes from the conference plug-in, which links it.
for needed in libqt6widgets6 libpulse0 libmosquitto1 fonts-ipafont-gothic fonts-liberation qt6-qpa-plugins qt6-translations-l10n; do
    [[ ",$depends," =~ [,\ ]$needed[\ ,] ]] || fail "Depends lacks $needed: $depends"
done
# The bells play through libpulse itself.
[[ ! ",$depends," =~ [,\ ]libqt6multimedia6[\ ,] ]] || fail "Depends still has Qt Multimedia: $depends"
# Without a sound server the bells are silent, so one is recommended: either
# of the two Debian has. Wayland needs Qt's plug-in, which X11 users can do
# without.
[[ $(dpkg-deb -f "$deb" Recommends) == "pulseaudio | pipewire-pulse" ]] \
    || fail "Recommends is not \"pulseaudio | pipewire-pulse\": $(dpkg-deb -f "$deb" Recommends)"
[[ $(dpkg-deb -f "$deb" Suggests) == qt6-wayland ]] || fail "Suggests is not qt6-wayland: $(dpkg-deb -f "$deb" Suggests)"

installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; fail "apt-get could not install the package"; }
dpkg-query -W -f='${Status}' tavrin | grep -q 'install ok installed' || fail "the package is not installed"
files=$(dpkg -L tavrin)

mkdir "$work/home"
run_launcher /usr/bin/tavrin /usr/libexec/tavrin/tavrin HOME="$work/home"
[[ $(readlink "/proc/$launched/cwd") == "$work/home/.local/share/tavrin" ]] || fail "the program does not run in the user's folder"
stop_launched
check_defaults "$work/home/.local/share/tavrin" /usr/share/tavrin

# The installed program finds its plug-ins: --serve loads the browser view,
# bound to loopback by the user's options file.
printf '[web]\naddress=127.0.0.1\n' >"$work/home/.local/share/tavrin/Tavrin-options.ini"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
run_launcher /usr/bin/tavrin /usr/libexec/tavrin/tavrin HOME="$work/home" -- --serve="$port"
served=
for _ in $(seq 50); do
    curl -sf --max-time 1 "http://127.0.0.1:$port/" | grep -q '<div id="clock"' && { served=yes; break; }
    sleep 0.1
done
stop_launched
[[ -n $served ]] || { cat "$work/launcher.log" >&2; fail "the installed program serves no browser view on port $port"; }

# man finds both manual pages where the package put them.
[[ $(man -w tavrin) == /usr/share/man/man1/tavrin.1.gz ]] || fail "man does not find the manual page"
[[ $(man -L ja -w tavrin) == /usr/share/man/ja/man1/tavrin.1.gz ]] || fail "man -L ja does not find the Japanese page"

dpkg -r tavrin >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg -r failed"; }
installed=
dpkg-query -W -f='${Status}' tavrin 2>/dev/null | grep -q 'install ok installed' && fail "the package is still installed"
left=()
while IFS= read -r path; do
    [[ -e $path && ! -d $path ]] && left+=("$path")
done <<<"$files"
for dir in /usr/libexec/tavrin /usr/share/tavrin /usr/share/doc/tavrin; do
    [[ -e $dir ]] && left+=("$dir")
done
[[ ${#left[@]} -eq 0 ]] || fail "left after removal: ${left[*]}"
echo "the package builds, installs, starts and removes cleanly"
