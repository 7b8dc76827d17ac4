#!/usr/bin/env bash
# The real program's command line in the run's language: --language=ja|en
# for one run, else the start rule (the options file, a folder used before,
# the desktop's language). --help names every option and fits 80 columns in
# both languages and has no Japanese in English; a value that is no language
# is refused; Qt's parser messages are Qt's English in English. A run with
# --language keeps nothing, where a first start on an English desktop keeps
# its English in the options file.
#   language-command-line.sh PATH-TO-TAVRIN
set -euo pipefail
tavrin=$(readlink -f "$1")
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
has_japanese() { grep -qP '[\x{3000}-\x{30ff}\x{4e00}-\x{9fff}\x{ff00}-\x{ffef}]' <<<"$1"; }

# folder KIND: a fresh folder, empty, used before (Tavrin.cfg), or with the
# options file's choice (options-en, options-ja).
folder() {
    local dir
    dir=$(mktemp -d -p "$work")
    case $1 in
        cfg) printf '8,2,1\r\n1\r\n' >"$dir/Tavrin.cfg" ;;
        options-*) printf '8,2,1\r\n1\r\n' >"$dir/Tavrin.cfg"
                   printf '[interface]\nlanguage=%s\n' "${1#options-}" >"$dir/Tavrin-options.ini" ;;
    esac
    echo "$dir"
}

# run_in DIR ENV... -- ARGS...: the program in DIR, with no display and only the
# language variables given.
run_in() {
    local dir=$1 envs=()
    shift
    while [[ $1 != -- ]]; do envs+=("$1"); shift; done
    shift
    (cd "$dir" && exec env -u DISPLAY -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "${envs[@]}" "$tavrin" "$@")
}

# --help: FOLDER, ENVIRONMENT, ARGUMENTS, the language it must speak.
while IFS='|' read -r kind envs args expected; do
    read -ra envs <<<"$envs"
    read -ra args <<<"$args"
    out=$(run_in "$(folder "$kind")" "${envs[@]}" -- "${args[@]}" --help) || fail "$kind ${envs[*]} ${args[*]}: --help exited non-zero"
    what="$kind ${envs[*]} ${args[*]} --help"
    case $expected in
        en) grep -q '^Usage: tavrin \[options\]$' <<<"$out" || fail "$what is not English: $out"
            ! has_japanese "$out" || fail "$what has Japanese: $out" ;;
        ja) grep -q '^使い方: tavrin' <<<"$out" || fail "$what is not Japanese: $out" ;;
    esac
    for option in -h --help -v --version --serve --programme --conference --overview --language=LANG; do
        grep -qF -- "$option" <<<"$out" || fail "$what does not name $option"
    done
    wide=$(python3 -c 'import sys, unicodedata
for line in sys.stdin.read().split("\n"):
    if sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line) > 80: print(line)' <<<"$out")
    [[ -z $wide ]] || fail "$what has lines over 80 columns: $wide"
done <<'EOF'
empty|LANG=C.UTF-8||ja
empty|||ja
empty|LANG=en_US.UTF-8||en
empty|LANGUAGE=en_GB:ja LANG=ja_JP.UTF-8||en
empty|LC_ALL=ja_JP.UTF-8 LANG=de_DE.UTF-8||ja
cfg|LANG=en_US.UTF-8||ja
options-en|LANG=ja_JP.UTF-8||en
options-ja|LANG=en_US.UTF-8||ja
options-en|LANG=en_US.UTF-8|--language=ja|ja
cfg|LANG=ja_JP.UTF-8|--language=en|en
empty||--language en|en
empty||-language=EN|en
EOF

# ENVIRONMENT|ARGUMENTS|the message's part|Japanese in it (yes/no): all end with status 2.
while IFS='|' read -r envs args expected japanese; do
    read -ra envs <<<"$envs"
    read -ra args <<<"$args"
    set +e
    msg=$(run_in "$(folder empty)" "${envs[@]}" -- "${args[@]}" 2>&1 >/dev/null)
    rc=$?
    set -e
    [[ $rc -eq 2 ]] || fail "${args[*]} exited $rc, not 2: $msg"
    grep -qF -- "$expected" <<<"$msg" || fail "${args[*]} said: $msg"
    if [[ $japanese == yes ]]; then has_japanese "$msg" || fail "${args[*]} is not Japanese: $msg"
    else ! has_japanese "$msg" || fail "${args[*]} has Japanese: $msg"; fi
done <<'EOF'
|--language=xx|「xx」|yes
LANG=en_US.UTF-8|--language=xx|--language takes ja (Japanese) or en (English), not "xx".|no
|--language=en --language=de --help|「de」|yes
|--language=|--language|yes
|--language=en --programme|Missing value after '--programme'.|no
|--language=en --bogus|unknown option: bogus|no
|--language=en stray|unknown argument: stray|no
|--language=en --overview=a.ini --serve|--overview opens the overview alone|no
|--language=ja --programme|'--programme' の後の値が欠けています。|yes
EOF
# The overview alone reads none of the timer's files: not the options file's
# language either, only --language or the desktop's. A settings file without
# [conference] is told on standard error at once (and in a notice, which
# stays until closed: the run is ended here).
for row in "QT_QPA_PLATFORM=offscreen|ja" "QT_QPA_PLATFORM=offscreen LANG=en_US.UTF-8|en"; do
    envs=${row%|*} expected=${row#*|}
    overview=$(folder options-en)
    printf '[window]\n' >"$overview/organisers.ini"
    set +e
    msg=$(cd "$overview" && env -u DISPLAY -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $envs \
              timeout 5 "$tavrin" --overview=organisers.ini 2>&1 >/dev/null | grep -m1 '^tavrin:')
    set -e
    [[ -n $msg ]] || fail "the overview alone told nothing of a file without [conference]"
    if [[ $expected == ja ]]; then has_japanese "$msg" || fail "the overview alone took the options file's English: $msg"
    else ! has_japanese "$msg" || fail "the overview alone on an English desktop said: $msg"; fi
done

version=$(run_in "$(folder empty)" -- --language=en --version)
[[ $version == "Tavrin "* ]] || fail "--version said: $version"

# keeps DIR WORD: the options file in DIR has the line WORD, within five
# seconds of the start.
keeps() {
    for _ in $(seq 50); do
        grep -qxF "$2" "$1/Tavrin-options.ini" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# A first start on an English desktop keeps its English; one with --language
# keeps nothing. The programme opened, which the options file remembers
# after the language, shows how far the start has come.
printf '番号,題目,発表者,口演,討論\r\n1,最初,甲,12,3\r\n' >"$work/session.csv"
desktop=$(folder empty)
(cd "$desktop" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen \
    "$tavrin" --programme "$work/session.csv" >/dev/null 2>&1) &
pids+=($!)
keeps "$desktop" "file=$work/session.csv" || fail "the programme was not opened: $(cat "$desktop/Tavrin-options.ini" 2>&1)"
keeps "$desktop" "language=en" || fail "the desktop's English was not kept: $(cat "$desktop/Tavrin-options.ini")"
for language in en ja; do
    once=$(folder empty)
    (cd "$once" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen \
        "$tavrin" --language=$language --programme "$work/session.csv" >/dev/null 2>&1) &
    pids+=($!)
    keeps "$once" "file=$work/session.csv" || fail "--language=$language: the programme was not opened"
    ! grep -q '^language=' "$once/Tavrin-options.ini" || fail "--language=$language was written: $(cat "$once/Tavrin-options.ini")"
done
echo "--language: all checks passed"
