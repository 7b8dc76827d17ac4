#!/usr/bin/env python3
"""Working on the interface's English catalogues (translations/*_en.ts).

  scripts/texts.py todo TS...          the texts without English, as JSON
  scripts/texts.py fill TS JSON        puts the English of JSON into TS

JSON is {"context": {"Japanese source": "English", ...}, ...}; a numerus text
(one written with %n) takes a list ["one", "many"]. Run
`cmake --build build --target update_texts` first, so the catalogues hold
the sources' texts, and after filling, so lupdate writes them its own way.
"""
import json
import sys
import xml.etree.ElementTree as ET


def load(path):
    return ET.parse(path)


def todo(paths):
    out = {}
    for path in paths:
        for context in load(path).getroot().iter('context'):
            name = context.findtext('name')
            for message in context.iter('message'):
                t = message.find('translation')
                if t is None or t.get('type') == 'unfinished':
                    numerus = message.get('numerus') == 'yes'
                    out.setdefault(name, {})[message.findtext('source')] = ['', ''] if numerus else ''
    json.dump(out, sys.stdout, ensure_ascii=False, indent=1)
    print()


def fill(path, table_path):
    table = json.load(open(table_path, encoding='utf-8'))
    tree = load(path)
    left = 0
    for context in tree.getroot().iter('context'):
        texts = table.get(context.findtext('name'), {})
        for message in context.iter('message'):
            english = texts.get(message.findtext('source'))
            t = message.find('translation')
            if not english:
                left += t is None or t.get('type') == 'unfinished'
                continue
            if t is None:
                t = ET.SubElement(message, 'translation')
            t.attrib.pop('type', None)
            for child in list(t):
                t.remove(child)
            if isinstance(english, list):
                t.text = None
                for form in english:
                    ET.SubElement(t, 'numerusform').text = form
            else:
                t.text = english
    with open(path, 'wb') as f:
        f.write(b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        tree.write(f, encoding='utf-8', xml_declaration=False)
    print(f'{path}: {left} texts still without English', file=sys.stderr)


if __name__ == '__main__':
    if len(sys.argv) >= 3 and sys.argv[1] == 'todo':
        todo(sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == 'fill':
        fill(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
