<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Plugins</name>
    <message>
        <source>Tavrin をインストールし直すと直ります。</source>
        <translation>Installing Tavrin again puts this right.</translation>
    </message>
    <message>
        <source>ほかの利用者（uid %1）のものです</source>
        <translation>it belongs to another user (uid %1)</translation>
    </message>
    <message>
        <source>ほかの利用者も書き換えられます</source>
        <translation>other users can change it too</translation>
    </message>
    <message>
        <source>ファイルが途中で切れています（%1 バイトまで要るところ、%2 バイトしかありません）</source>
        <translation>it is cut short (it needs %1 bytes and has only %2)</translation>
    </message>
    <message>
        <source>ファイルの見出しが壊れています</source>
        <translation>its header is damaged</translation>
    </message>
    <message>
        <source>ファイルを読めません（%1）</source>
        <translation>it cannot be read (%1)</translation>
    </message>
    <message>
        <source>開けません（%1）</source>
        <translation>it cannot be opened (%1)</translation>
    </message>
    <message>
        <source>ふつうのファイルではありません</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>プログラムの一部「%1」を置くフォルダは%2。安全のため、そこからは何も読み込みません。%3</source>
        <translation>For safety, nothing is loaded from the folder of the program part &quot;%1&quot;: %2. %3</translation>
    </message>
    <message>
        <source>%1 が見つかりません（探した場所: %2）</source>
        <translation>%1 was not found (looked in: %2)</translation>
    </message>
    <message>
        <source>なし</source>
        <comment>no folder looked in</comment>
        <translation>nowhere</translation>
    </message>
    <message>
        <source>プログラムの一部「%1」が見つかりません。%2</source>
        <translation>The program part &quot;%1&quot; is missing. %2</translation>
    </message>
    <message>
        <source>プログラムの一部「%1」を読み込めません（%2）。%3</source>
        <translation>The program part &quot;%1&quot; cannot be loaded: %2. %3</translation>
    </message>
    <message>
        <source>プログラムの一部「%1」を読み込めません（ファイルが壊れているか、必要なライブラリが足りません）。%2</source>
        <translation>The program part &quot;%1&quot; cannot be loaded (the file is damaged, or a library it needs is missing). %2</translation>
    </message>
    <message>
        <source>%1 に %2 がありません</source>
        <translation>%1 has no %2</translation>
    </message>
    <message>
        <source>プログラムの一部「%1」が、このプログラムと版が合いません（「%2」がありません）。%3</source>
        <translation>The program part &quot;%1&quot; does not match this version of the program (&quot;%2&quot; is missing). %3</translation>
    </message>
</context>
</TS>
