<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>OverviewTile</name>
    <message numerus="yes">
        <source>予定より %n 分遅れ</source>
        <translation>
            <numerusform>%n min behind</numerusform>
            <numerusform>%n min behind</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>予定より %n 分早く進行</source>
        <translation>
            <numerusform>%n min ahead</numerusform>
            <numerusform>%n min ahead</numerusform>
        </translation>
    </message>
    <message>
        <source>予定どおり</source>
        <translation>On schedule</translation>
    </message>
    <message>
        <source>接続中</source>
        <translation>Connected</translation>
    </message>
    <message numerus="yes">
        <source>応答なし %n 秒</source>
        <translation>
            <numerusform>No reply for %n s</numerusform>
            <numerusform>No reply for %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>オフライン</source>
        <translation>Offline</translation>
    </message>
</context>
</TS>
