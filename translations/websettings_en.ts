<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>WebSettings</name>
    <message>
        <source>ポート番号「%1」は使えません。1〜65535 の数を指定してください。</source>
        <translation>The port number &quot;%1&quot; cannot be used. Give a number from 1 to 65535.</translation>
    </message>
</context>
</TS>
