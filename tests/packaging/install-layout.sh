#!/usr/bin/env bash
# Installs into an empty DESTDIR and checks that exactly the expected files
# arrive, with the right modes, and that the launcher points at them.
#   install-layout.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

expected="755 usr/bin/tavrin
755 usr/libexec/tavrin/tavrin
644 usr/share/applications/io.github.tavrin.Tavrin.desktop
644 usr/share/doc/tavrin/LICENSE
644 usr/share/doc/tavrin/README.md
644 usr/share/icons/hicolor/32x32/apps/tavrin.png
644 usr/share/icons/hicolor/scalable/apps/tavrin.svg
644 usr/share/metainfo/io.github.tavrin.Tavrin.metainfo.xml
644 usr/share/tavrin/Tavrin-bell1.wav
644 usr/share/tavrin/Tavrin-bell2.wav
644 usr/share/tavrin/Tavrin-bell3.wav
644 usr/share/tavrin/Tavrin.HLP"
actual=$(cd "$work/root" && find . ! -type d -printf '%m %P\n' | sort -k2)
if [[ $actual != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the installed files differ from the expected list (< expected, > installed)"
fi

for name in Tavrin-bell1.wav Tavrin-bell2.wav Tavrin-bell3.wav Tavrin.HLP; do
    cmp -s "$source/assets/$name" "$work/root/usr/share/tavrin/$name" || fail "share/tavrin/$name differs"
done

# PNG signature, then the IHDR chunk: width and height, 4 bytes each, big-endian.
header=$(od -An -tx1 -N24 "$work/root/usr/share/icons/hicolor/32x32/apps/tavrin.png" | tr -d ' \n')
[[ $header == 89504e470d0a1a0a0000000d49484452*0000002000000020 ]] || fail "the theme icon is no 32 x 32 PNG: $header"

launcher=$work/root/usr/bin/tavrin
grep -qx "program='/usr/libexec/tavrin/tavrin'" "$launcher" || fail "the launcher does not run /usr/libexec/tavrin/tavrin"
grep -qx "defaults='/usr/share/tavrin'" "$launcher" || fail "the launcher does not copy from /usr/share/tavrin"
grep -q '@' "$launcher" && fail "the launcher has unreplaced placeholders"
sh -n "$launcher" || fail "the launcher is no valid sh script"
echo "install layout as expected"
