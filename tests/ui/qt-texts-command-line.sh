#!/usr/bin/env bash
# The real program's command line speaks Japanese throughout: --help has no
# English headings, and the messages Qt's parser makes for a missing or an
# unexpected value come from Qt's Japanese catalogue.
#   qt-texts-command-line.sh PATH-TO-TAVRIN
set -euo pipefail
tavrin=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(env -u DISPLAY QT_QPA_PLATFORM= "$tavrin" --help) || fail "--help exited non-zero"
grep -q '^使い方: tavrin' <<<"$out" && grep -q '^オプション:' <<<"$out" || fail "--help lacks its headings: $out"
! grep -Eq 'Usage:|Options:|Displays' <<<"$out" || fail "--help has English: $out"

# OPTION EXPECTED: the message for OPTION names it in Qt's Japanese.
while read -r option expected; do
    set +e
    msg=$(env -u DISPLAY "$tavrin" "$option" 2>&1 >/dev/null)
    rc=$?
    set -e
    [[ $rc -eq 2 ]] || fail "'$option' exited $rc, not 2"
    grep -qF "$expected" <<<"$msg" || fail "'$option' said: $msg"
    ! grep -Eq 'value after' <<<"$msg" || fail "'$option' has Qt's English: $msg"
done <<'EOF'
--programme '--programme' の後の値が欠けています。
--version=3 '--version' の後が予期せぬ値です。
--platform '--platform' の後の値が欠けています。
EOF
