<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>OverviewWindow</name>
    <message>
        <source>ブローカーに接続していません</source>
        <translation>Not connected to the broker</translation>
    </message>
    <message>
        <source>ブローカーに接続しています…</source>
        <translation>Connecting to the broker…</translation>
    </message>
    <message>
        <source>ブローカーに暗号化なしで接続中</source>
        <translation>Connected to the broker, unencrypted</translation>
    </message>
    <message>
        <source>ブローカーに接続中</source>
        <translation>Connected to the broker</translation>
    </message>
    <message numerus="yes">
        <source>ブローカーに未接続（%n 秒後に再接続）</source>
        <translation>
            <numerusform>Not connected to the broker (retry in %n s)</numerusform>
            <numerusform>Not connected to the broker (retry in %n s)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>ブローカーに未接続（%n 秒後に再接続）：%1</source>
        <translation>
            <numerusform>Not connected to the broker (retry in %n s): %1</numerusform>
            <numerusform>Not connected to the broker (retry in %n s): %1</numerusform>
        </translation>
    </message>
    <message>
        <source>ブローカーに接続できません（%1）</source>
        <translation>Cannot connect to the broker (%1)</translation>
    </message>
    <message>
        <source>接続を断られました</source>
        <translation>the connection was refused</translation>
    </message>
    <message>
        <source>会議全体の一覧 — %1</source>
        <translation>Conference overview — %1</translation>
    </message>
    <message>
        <source>全会場</source>
        <translation>All rooms</translation>
    </message>
    <message>
        <source>会場の座長に送る短い連絡</source>
        <translation>Short notice for the chair</translation>
    </message>
    <message>
        <source>送信</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>ブラウザ表示</source>
        <translation>Browser view</translation>
    </message>
    <message>
        <source>&#x3000;表示中の会場 %1</source>
        <translation> · Rooms shown: %1</translation>
    </message>
    <message>
        <source>&#x3000;受け付けなかったデータ %1 件</source>
        <translation> · Messages refused: %1</translation>
    </message>
    <message>
        <source>&#x3000;表示しきれない会場 %1</source>
        <translation> · Rooms not shown: %1</translation>
    </message>
    <message>
        <source>&#x3000;受け取れなかったデータ %1 件</source>
        <translation> · Messages lost: %1</translation>
    </message>
    <message>
        <source>宛先：全会場</source>
        <translation>To: all rooms</translation>
    </message>
    <message>
        <source>宛先：%1</source>
        <translation>To: %1</translation>
    </message>
    <message>
        <source>送る連絡を入力してください。</source>
        <translation>Type the notice to send.</translation>
    </message>
    <message>
        <source>連絡は %1 文字までです（いま %2 文字）。短くしてください。</source>
        <translation>A notice has at most %1 characters (now %2). Make it shorter.</translation>
    </message>
    <message>
        <source>絵文字などは 1 字で 2 文字分になるため、連絡が %1 文字分を超えます。短くしてください。</source>
        <translation>Emoji and similar characters count twice, so the notice is over %1 characters. Make it shorter.</translation>
    </message>
    <message>
        <source>連絡を送れる会場がまだありません。</source>
        <translation>There is no room to send a notice to yet.</translation>
    </message>
    <message>
        <source>ブローカーに接続できないため、連絡を送れません。下の行の理由を確かめてください。</source>
        <translation>Cannot send notices: there is no connection to the broker. See the line below for why.</translation>
    </message>
    <message>
        <source>%1 に連絡を送りました。</source>
        <translation>Notice sent to %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n 会場に連絡を送りました。</source>
        <translation>
            <numerusform>Notice sent to %n room.</numerusform>
            <numerusform>Notice sent to %n rooms.</numerusform>
        </translation>
    </message>
    <message>
        <source>ブローカーに未接続のため、接続しだい送ります。</source>
        <translation>Not connected to the broker: it goes out once connected.</translation>
    </message>
    <message numerus="yes">
        <source>%1 へは %2 秒に 1 回まで送れます。%n 秒ほど待ってから送ってください。</source>
        <translation>
            <numerusform>%1 can get one notice every %2 s. Wait about %n second and send again.</numerusform>
            <numerusform>%1 can get one notice every %2 s. Wait about %n seconds and send again.</numerusform>
        </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>ブラウザ表示：%1</source>
        <translation>Browser view: %1</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1&#x3000;%2</source>
        <translation>%1   %2</translation>
    </message>
</context>
</TS>
