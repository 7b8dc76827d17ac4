<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>QtTexts</name>
    <message>
        <source>Qt の訳 %1.qm を %2 から読み込めないため、Qt の標準の文言（ボタン、メニュー）は英語で表示されます。</source>
        <translation>Qt&apos;s translation %1.qm cannot be read from %2, so Qt&apos;s standard texts (buttons, menus) are shown in English.</translation>
    </message>
</context>
</TS>
