<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Notice</name>
    <message>
        <source>学会タイマー Tavrin</source>
        <translation>Tavrin conference timer</translation>
    </message>
</context>
</TS>
