<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CommonDialog</name>
    <message>
        <source>ヘルプを開けませんでした。%1
時計はそのまま動いています。</source>
        <translation>The help could not be opened. %1
The clock goes on.</translation>
    </message>
    <message>
        <source>ヘルプを開けませんでした。ヘルプを表示するプログラム「%1」を起動できません（%2）。
時計はそのまま動いています。</source>
        <translation>The help could not be opened: the program that shows it, &quot;%1&quot;, cannot be started (%2).
The clock goes on.</translation>
    </message>
</context>
</TS>
