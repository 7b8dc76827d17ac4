#!/usr/bin/env bash
# The AppStream metadata as the build writes it: valid without the network
# (the screenshots are on the web), each screenshot a picture of docs/ with a
# caption, one of them the default, and a description that names what the
# timer does beyond the clock.
#   metainfo.sh METAINFO SOURCE-DIR
set -euo pipefail
metainfo=$1 source=$2
. "$(dirname "$0")/lib.sh"

appstreamcli validate --no-net "$metainfo" || fail "appstreamcli finds $metainfo invalid"

python3 - "$metainfo" "$source/docs" <<'PY' || fail "$metainfo: see above"
import os, sys
import xml.etree.ElementTree as ET

path, docs = sys.argv[1], sys.argv[2]
root = ET.parse(path).getroot()
LANG = '{http://www.w3.org/XML/1998/namespace}lang'
faults = []

shots = root.findall('screenshots/screenshot')
if not shots:
    faults.append('no screenshots')
if [s.get('type') for s in shots].count('default') != 1:
    faults.append('not exactly one default screenshot')
for s in shots:
    url = s.findtext('image', '').strip()
    if not os.path.isfile(os.path.join(docs, url.rsplit('/', 1)[-1])):
        faults.append(f'{url} is no picture of docs/')
    if not [c for c in s.findall('caption') if c.get(LANG) is None and c.text and c.text.strip()]:
        faults.append(f'{url} has no caption')

# The English text of the description, without its translations.
english = ' '.join(' '.join(e.itertext()) for e in root.find('description').iter()
                   if e.tag in ('p', 'li') and e.get(LANG) is None)
english = ' '.join(english.split()).lower()
for words in ('speaker screen', 'browser view', 'talk log', 'remote', 'bells', 'countdown'):
    if words not in english:
        faults.append(f'the description does not mention the {words}')

for f in faults:
    print('FAIL:', f, file=sys.stderr)
sys.exit(1 if faults else 0)
PY
echo "the AppStream metadata is valid and complete"
