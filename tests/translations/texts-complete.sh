#!/usr/bin/env bash
# Every text the program shows has its English: lupdate, run on a copy of each
# catalogue in translations/ against the sources of its group, finds no text
# without a translation (a text added to the code and not translated) and no
# translation of a text the code no longer has. And no source that marks
# texts for translation is left out of every group.
#   texts-complete.sh LUPDATE SOURCE-DIR BUILD-DIR
set -euo pipefail
lupdate=$1 root=$2 build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

shopt -s nullglob
lists=("$build"/texts/*.sources)
(( ${#lists[@]} > 0 )) || { echo "FAIL: no groups of texts in $build/texts" >&2; exit 1; }

for list in "${lists[@]}"; do
    group=$(basename "$list" .sources)
    ts="$root/translations/${group}_en.ts"
    [[ -f "$ts" ]] || { echo "FAIL: $group has no catalogue $ts" >&2; failed=1; continue; }
    cp "$ts" "$work/$group.ts"
    "$lupdate" -locations none -source-language ja -target-language en -silent "@$list" -ts "$work/$group.ts" >"$work/$group.log" 2>&1 \
        || { echo "FAIL: lupdate on $group:" >&2; cat "$work/$group.log" >&2; failed=1; continue; }
    # lupdate's warnings (a tr() it cannot place) leave a text out unseen.
    if grep -v '^$' "$work/$group.log" | grep -q .; then
        echo "FAIL: lupdate warns on $group:" >&2; cat "$work/$group.log" >&2; failed=1
    fi
    python3 - "$work/$group.ts" "$group" <<'PY' || failed=1
import sys, xml.etree.ElementTree as ET
path, group = sys.argv[1], sys.argv[2]
bad = []
for context in ET.parse(path).getroot().iter('context'):
    name = context.findtext('name')
    for message in context.iter('message'):
        t = message.find('translation')
        kind = t.get('type') if t is not None else 'missing'
        empty = t is None or (not (t.text or '').strip() and not list(t))
        if kind in ('unfinished', 'vanished', 'obsolete', 'missing') or empty:
            what = {'vanished': 'no longer in the sources', 'obsolete': 'no longer in the sources'}.get(kind, 'has no English')
            bad.append(f'  [{name}] {message.findtext("source")!r}: {what}')
if bad:
    print(f'FAIL: translations/{group}_en.ts:', *bad, sep='\n', file=sys.stderr)
    print('  (cmake --build build --target update_texts, then translate)', file=sys.stderr)
    sys.exit(1)
PY
done

# Each catalogue belongs to a group, and each source marking texts to one.
for ts in "$root"/translations/*_en.ts; do
    group=$(basename "$ts" _en.ts)
    [[ -f "$build/texts/$group.sources" ]] || { echo "FAIL: $ts belongs to no group" >&2; failed=1; }
done
cat "${lists[@]}" | grep -v '^-I' | sort -u >"$work/grouped"
(cd "$root" && grep -rlP --include='*.cpp' --include='*.h' --include='*.js' \
    '^(?!\s*(//|\*)).*(\btr\(|QCoreApplication::translate\(|QT_TRANSLATE_NOOP|QT_TR_NOOP|qsTr\()' \
    language clock settings programme conference media platform web ui app) | sed "s|^|$root/|" | sort -u >"$work/marking"
if comm -23 "$work/marking" "$work/grouped" | grep -q .; then
    echo "FAIL: these sources mark texts but are in no group of tavrin_texts():" >&2
    comm -23 "$work/marking" "$work/grouped" >&2
    failed=1
fi
exit $failed
