<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ConferenceSwitch</name>
    <message>
        <source>会議全体への接続を始められませんでした。%1

時計はこのまま動きます。</source>
        <translation>Could not start the link to the conference. %1

The clock keeps running.</translation>
    </message>
    <message>
        <source>会議全体に参加…</source>
        <translation>Join the conference…</translation>
    </message>
    <message>
        <source>会議から退出</source>
        <translation>Leave the conference</translation>
    </message>
    <message>
        <source>会議全体の一覧…</source>
        <translation>Conference overview…</translation>
    </message>
    <message>
        <source>会議全体の一覧を開けませんでした。%1</source>
        <translation>Could not open the conference overview. %1</translation>
    </message>
    <message>
        <source>Tavrin 会議全体の一覧</source>
        <translation>Tavrin conference overview</translation>
    </message>
</context>
</TS>
