#!/usr/bin/env bash
# Builds the .deb with CPack and checks it with lintian: no error and no
# warning (overrides shipped in the package aside), and none of its hardening
# tags or unneeded sections even at the info level; that every program and
# plug-in is built with the stack protector and has no .comment section; and
# that the maintainer is the one the build was configured with, in the control
# file and the changelog.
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
# These are only information to lintian, but each one is a binary built
# without one of Debian's hardening flags, or a section left unstripped.
if grep -E '^[EWI]: tavrin: (hardening-|binary-has-unneeded-section)' "$work/lintian.log" >&2; then
    fail "lintian finds binaries without Debian's hardening or with unneeded sections"
fi

# lintian has no tag for the stack protector and lets .comment pass as info.
dpkg-deb -x "$deb" "$work/root"
elves=0
while IFS= read -r -d '' file; do
    [[ $(od -An -tx1 -N4 "$file" | tr -d ' \n') == 7f454c46 ]] || continue
    elves=$((elves + 1))
    name=${file#"$work/root"}
    sections=$(readelf -SW "$file")
    grep -qF ' .comment ' <<<"$sections" && fail "$name has a .comment section"
    symbols=$(readelf -W --dyn-syms "$file")
    grep -qE ' UND __stack_chk_fail(@|$)' <<<"$symbols" || fail "$name is not built with the stack protector"
done < <(find "$work/root" -type f -print0)
[[ $elves -ge 5 ]] || fail "only $elves ELF files in the package; the programs and plug-ins are missing"

maintainer=$(sed -n 's/^TAVRIN_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[[ -n $maintainer ]] || fail "no TAVRIN_MAINTAINER in the build's cache"
[[ $(dpkg-deb -f "$deb" Maintainer) == "$maintainer" ]] || fail "Maintainer is not \"$maintainer\""
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tavrin/changelog.Debian.gz | gzip -dc \
    | grep -qxF -- " -- $maintainer  Sun, 20 Dec 2026 00:00:00 +0000" \
    || fail "the changelog is not signed by \"$maintainer\""
echo "lintian finds the package clean"
