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

# The plug-ins, in the folder the build chose for them.
plugins=usr/$(sed -n 's/^TAVRIN_PLUGIN_INSTALL_DIR:INTERNAL=//p' "$build/CMakeCache.txt")
[[ $plugins != usr/ ]] || fail "no TAVRIN_PLUGIN_INSTALL_DIR in the build's cache"
# The organisers' example broker set-up, file for file as in the sources,
# its scripts runnable.
examples=$source/packaging/conference
[[ -f $examples/mosquitto.conf ]] || fail "no example broker set-up in $examples"
conference_examples=$(cd "$examples" && find . -type f -printf '%P\n' | while IFS= read -r name; do
    mode=644
    [[ $name == *.sh ]] && mode=755
    echo "$mode usr/share/doc/tavrin/examples/conference/$name"
done)
expected="755 usr/bin/tavrin
644 $plugins/libtavrin-bells.so
644 $plugins/libtavrin-conference.so
644 $plugins/libtavrin-help.so
644 $plugins/libtavrin-web.so
755 usr/libexec/tavrin/tavrin
755 usr/libexec/tavrin/tavrin-notice
644 usr/share/applications/io.github.tavrin.Tavrin.desktop
644 usr/share/doc/tavrin/README.md
644 usr/share/doc/tavrin/changelog.Debian.gz
644 usr/share/doc/tavrin/copyright
644 usr/share/doc/tavrin/examples/Tavrin-programme-sample.csv
644 usr/share/icons/hicolor/32x32/apps/tavrin.png
644 usr/share/icons/hicolor/scalable/apps/tavrin.svg
644 usr/share/lintian/overrides/tavrin
644 usr/share/man/ja/man1/tavrin.1.gz
644 usr/share/man/man1/tavrin.1.gz
644 usr/share/metainfo/io.github.tavrin.Tavrin.metainfo.xml
644 usr/share/tavrin/Tavrin-bell1.wav
644 usr/share/tavrin/Tavrin-bell2.wav
644 usr/share/tavrin/Tavrin-bell3.wav
644 usr/share/tavrin/Tavrin.HLP
644 usr/share/tavrin/Tavrin-en.HLP
$conference_examples"
expected=$(sort -k2 <<<"$expected")
actual=$(cd "$work/root" && find . ! -type d -printf '%m %P\n' | sort -k2)
if [[ $actual != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the installed files differ from the expected list (< expected, > installed)"
fi

for name in Tavrin-bell1.wav Tavrin-bell2.wav Tavrin-bell3.wav Tavrin.HLP Tavrin-en.HLP; do
    cmp -s "$source/assets/$name" "$work/root/usr/share/tavrin/$name" || fail "share/tavrin/$name differs"
done
while IFS= read -r -d '' file; do
    name=${file#"$examples/"}
    cmp -s "$file" "$work/root/usr/share/doc/tavrin/examples/conference/$name" \
        || fail "examples/conference/$name differs from packaging/conference/$name"
done < <(find "$examples" -type f -print0)

# PNG signature, then the IHDR chunk: width and height, 4 bytes each, big-endian.
header=$(od -An -tx1 -N24 "$work/root/usr/share/icons/hicolor/32x32/apps/tavrin.png" | tr -d ' \n')
[[ $header == 89504e470d0a1a0a0000000d49484452*0000002000000020 ]] || fail "the theme icon is no 32 x 32 PNG: $header"

launcher=$work/root/usr/bin/tavrin
grep -qx "program='/usr/libexec/tavrin/tavrin'" "$launcher" || fail "the launcher does not run /usr/libexec/tavrin/tavrin"
grep -qx "notice_window='/usr/libexec/tavrin/tavrin-notice'" "$launcher" || fail "the launcher does not name /usr/libexec/tavrin/tavrin-notice"
grep -qx "defaults='/usr/share/tavrin'" "$launcher" || fail "the launcher does not copy from /usr/share/tavrin"
grep -qE '@[A-Z_]+@' "$launcher" && fail "the launcher has unreplaced placeholders"
sh -n "$launcher" || fail "the launcher is no valid sh script"
# The manual pages: where man looks, compressed as Debian wants, free of roff
# warnings (all of groff's, -ww), naming the folder of the defaults this
# install has and every file in the user's folder, with the options file
# among those and not among the installed ones. The English page renders in
# the C locale, where groff has nothing for Japanese.
man=$work/root/usr/share/man
for lang in C ja; do
    page=$(MANPATH=$man man -L "$lang" -w tavrin) || fail "man -L $lang finds no page for tavrin"
    case $lang in
        C)
            [[ $page == "$man/man1/tavrin.1.gz" ]] || fail "man found $page"
            locales=(C C.UTF-8) user_files="In the user's folder:" installed="Installed with the program:"
            ;;
        ja)
            [[ $page == "$man/ja/man1/tavrin.1.gz" ]] || fail "man -L ja found $page"
            locales=(C.UTF-8) user_files="作業フォルダーの中:" installed="プログラムとともにインストールされるもの:"
            ;;
    esac
    check_gzip_9n "$page"
    for locale in "${locales[@]}"; do
        text=$(LC_ALL=$locale MANWIDTH=80 man --warnings=w -l "$page" 2>"$work/man.err")
        [[ ! -s $work/man.err ]] || { cat "$work/man.err" >&2; fail "$page: warnings from man in the $locale locale"; }
    done
    for word in Tavrin.cfg Tavrin-options.ini Tavrin-log.csv Tavrin-bell1.wav Tavrin.HLP Tavrin-en.HLP \
        '[speaker]' '[window]' '[log]' '[web]' PageDown F11 XDG_DATA_HOME /usr/share/tavrin \
        --language= "[interface]" LC_MESSAGES; do
        grep -qF -- "$word" <<<"$text" || fail "$page does not mention $word"
    done
    # From the user's files to the installed ones, and from there to the next
    # section, whose heading is not indented.
    ours=$(sed -n "/$user_files/,/$installed/p" <<<"$text")
    theirs=$(sed -n "/$installed/,/^[^ ]/p" <<<"$text")
    for name in Tavrin-options.ini Tavrin-log.csv; do
        grep -qF -- "$name" <<<"$ours" || fail "$page does not list $name in the user's folder"
        grep -qF -- "$name" <<<"$theirs" && fail "$page lists $name among the installed files"
    done
done

# The Debian copyright file: machine-readable, with the licence of LICENSE.
doc=$work/root/usr/share/doc/tavrin
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not in the machine-readable format"
grep -qx 'Copyright: 2026 The Tavrin developers' "$doc/copyright" || fail "the copyright file names no holder"
# The text is the paragraph after the last "License: Expat" line.
licence=$(tac "$doc/copyright" | sed '/^License: Expat$/q' | tac | tail -n +2 | sed 's/^ //; s/^\.$//')
[[ $licence == "$(tail -n +5 "$source/LICENSE")" ]] || fail "the licence in the copyright file differs from LICENSE"

# The Debian changelog: its entry is for the package's version.
check_gzip_9n "$doc/changelog.Debian.gz"
gzip -dc "$doc/changelog.Debian.gz" | head -n 1 | grep -qx 'tavrin (1.3.0-1) unstable; urgency=medium' \
    || fail "the changelog's first entry is not for 1.3.0-1"
echo "install layout as expected"
