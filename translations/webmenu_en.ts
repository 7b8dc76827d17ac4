<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>WebSwitch</name>
    <message>
        <source>ブラウザに時計を表示（同じネットワークの機器から）</source>
        <translation>Show the clock in a browser (devices on the same network)</translation>
    </message>
    <message>
        <source>ブラウザ表示のアドレスと QR コード</source>
        <translation>Browser view addresses and QR codes</translation>
    </message>
    <message>
        <source>ブラウザ表示を始められませんでした。%1

時計はこのまま動きます。</source>
        <translation>Could not start the browser view. %1

The clock keeps running.</translation>
    </message>
</context>
</TS>
