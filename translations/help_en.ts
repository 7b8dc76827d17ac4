<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>HelpViewer</name>
    <message>
        <source>英語のヘルプ「%1」がこのフォルダーにないため、日本語のヘルプを表示しています。</source>
        <translation>The English help &quot;%1&quot; is not in this folder, so the Japanese help is shown.</translation>
    </message>
    <message>
        <source>Tavrin ヘルプ</source>
        <translation>Tavrin Help</translation>
    </message>
    <message>
        <source>ヘルプファイルが見つかりません。</source>
        <translation>The help file is not there.</translation>
    </message>
    <message>
        <source>ヘルプファイルが大きすぎるため表示できません（%1 MB まで）。</source>
        <translation>The help file is too large to be shown (up to %1 MB).</translation>
    </message>
    <message>
        <source>ヘルプファイルを読み込めません。</source>
        <translation>The help file cannot be read.</translation>
    </message>
    <message>
        <source>ヘルプファイルのタグの入れ子が深すぎるため表示できません（%1 段まで）。</source>
        <translation>The help file&apos;s tags are nested too deep to be shown (up to %1 levels).</translation>
    </message>
    <message>
        <source>ヘルプファイルの表が大きすぎるため表示できません。表のセルを減らすか、表の中の表をやめてください。</source>
        <translation>A table of the help file is too large to be shown. Use fewer cells, or no tables inside tables.</translation>
    </message>
    <message>
        <source>このページは表示に時間がかかりすぎるため、表示をやめました。表や文字の大きさ、画像を減らしてください。</source>
        <translation>This page took too long to show, so it is not shown. Use smaller tables and text, or fewer images.</translation>
    </message>
    <message>
        <source>このファイルは Windows ヘルプ形式のため、この画面では表示できません。HTML 形式のヘルプファイルに置き換えてください。</source>
        <translation>This file is in the Windows Help format, which this window cannot show. Replace it with a help file in HTML.</translation>
    </message>
    <message>
        <source>このファイルはテキストではないため表示できません。</source>
        <translation>This file is not text and cannot be shown.</translation>
    </message>
    <message>
        <source>ヘルプを表示できません</source>
        <translation>The help cannot be shown</translation>
    </message>
    <message>
        <source>ファイル: %1</source>
        <translation>File: %1</translation>
    </message>
</context>
</TS>
