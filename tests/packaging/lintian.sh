#!/usr/bin/env bash
# Builds the .deb with CPack and checks it with lintian: no error and no
# warning (overrides shipped in the package aside), and the maintainer is the
# one the build was configured with, in the control file and the changelog.
#   lintian.sh BUILD-DIR
set -euo pipefail
build=$(readlink -f "$1")
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps.sh --test installs it)"

build_deb "$build" "$work/out"

as_root=()
[[ $(id -u) -eq 0 ]] && as_root=(--allow-root)
status=0
lintian "${as_root[@]}" --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
[[ $status -eq 0 ]] || fail "lintian found errors or warnings (status $status)"

maintainer=$(sed -n 's/^TAVRIN_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[[ -n $maintainer ]] || fail "no TAVRIN_MAINTAINER in the build's cache"
[[ $(dpkg-deb -f "$deb" Maintainer) == "$maintainer" ]] || fail "Maintainer is not \"$maintainer\""
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tavrin/changelog.Debian.gz | gzip -dc \
    | grep -qxF -- " -- $maintainer  Sun, 20 Dec 2026 00:00:00 +0000" \
    || fail "the changelog is not signed by \"$maintainer\""
echo "lintian finds the package clean"
