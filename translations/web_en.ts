<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>WebPage</name>
    <message>
        <source>ja</source>
        <extracomment>The language of the pages&apos; texts, as the code written in &lt;html lang=&quot;…&quot;&gt;.</extracomment>
        <translation>en</translation>
    </message>
    <message>
        <source>学会タイマー Tavrin</source>
        <translation>Tavrin conference timer</translation>
    </message>
    <message>
        <source>次</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>プログラム表</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>次の講演</source>
        <translation>Next talk</translation>
    </message>
    <message>
        <source>話者へのメッセージ ▾</source>
        <translation>Message to the speaker ▾</translation>
    </message>
    <message>
        <source>自由に書く</source>
        <translation>Type a message</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>消す</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>接続しています…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>プログラム表 — 学会タイマー Tavrin</source>
        <translation>Programme — Tavrin conference timer</translation>
    </message>
    <message>
        <source>プログラムは読み込まれていません。</source>
        <translation>No programme is loaded.</translation>
    </message>
    <message>
        <source>予定</source>
        <translation>Planned</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>番号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>講演者</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>題目</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>時間（分）</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>過不足</source>
        <translation>Over/under</translation>
    </message>
    <message>
        <source>時計の表示へ</source>
        <translation>Back to the clock</translation>
    </message>
    <message>
        <source>会議全体の一覧 — 学会タイマー Tavrin</source>
        <translation>Conference overview — Tavrin conference timer</translation>
    </message>
</context>
<context>
    <name>WebService</name>
    <message>
        <source>ポート %1 は他のプログラムが使っているため、ブラウザ表示を始められませんでした。</source>
        <translation>Could not start the browser view: port %1 is in use by another program.</translation>
    </message>
    <message>
        <source>ポート %1 を使う権限がないため、ブラウザ表示を始められませんでした。1024 以上の番号を指定してください。</source>
        <translation>Could not start the browser view: this program may not use port %1. Choose a port number of 1024 or higher.</translation>
    </message>
    <message>
        <source>アドレス %1 はこのコンピューターにないため、ブラウザ表示を始められませんでした。</source>
        <translation>Could not start the browser view: the address %1 is not one of this computer&apos;s.</translation>
    </message>
    <message>
        <source>ブラウザ表示を始められませんでした（ポート %1）。</source>
        <translation>Could not start the browser view (port %1).</translation>
    </message>
    <message>
        <source>このコンピューターの名前かアドレスで開いてください。</source>
        <translation>Open this page with this computer&apos;s name or address.</translation>
    </message>
    <message>
        <source>このページは表示のみです。</source>
        <translation>This page is for viewing only.</translation>
    </message>
    <message>
        <source>ページが見つかりません。</source>
        <translation>Page not found.</translation>
    </message>
    <message>
        <source>このリモート操作のアドレスは無効です。タイマーの画面に出ている新しいアドレス（QR コード）を開いてください。</source>
        <translation>This remote control address is no longer valid. Open the new address (QR code) shown on the timer&apos;s screen.</translation>
    </message>
    <message>
        <source>プログラムが読み込まれていません。</source>
        <translation>No programme is loaded.</translation>
    </message>
    <message>
        <source>講演の切り替えは、リセットしてからできます。</source>
        <translation>Reset the timer first, then move to another talk.</translation>
    </message>
    <message>
        <source>この後に講演はありません。</source>
        <translation>There is no talk after this one.</translation>
    </message>
    <message>
        <source>次の講演に進めませんでした。タイマーの画面を確かめてください。</source>
        <translation>Could not move to the next talk. Check the timer&apos;s screen.</translation>
    </message>
</context>
<context>
    <name>overview</name>
    <message>
        <source>会議全体の一覧 — %1</source>
        <translation>Conference overview — %1</translation>
    </message>
    <message>
        <source>プログラムとの接続が切れました。つなぎ直しています…</source>
        <translation>Lost the connection to the program. Reconnecting…</translation>
    </message>
    <message>
        <source>プログラムから応答がありません。</source>
        <translation>No answer from the program.</translation>
    </message>
</context>
<context>
    <name>programme</name>
    <message>
        <source>中止</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>プログラム表</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>（前の %1 件は省略しています）</source>
        <translation>(%1 earlier not shown)</translation>
    </message>
    <message>
        <source>（あと %1 件は省略しています）</source>
        <translation>(%1 more not shown)</translation>
    </message>
    <message>
        <source>タイマーとの接続が切れました。再接続しています…</source>
        <translation>Lost the connection to the timer. Reconnecting…</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
</context>
<context>
    <name>tavrin</name>
    <message>
        <source>タイマーとの接続が切れました。再接続しています…</source>
        <translation>Lost the connection to the timer. Reconnecting…</translation>
    </message>
    <message>
        <source>押したときと今の講演か時計の状態が変わっていたため、何もしませんでした。表示を確かめてもう一度押してください。</source>
        <translation>The talk or the clock changed since you pressed, so nothing was done. Check the screen and press again.</translation>
    </message>
    <message>
        <source>押したときとボタンの表示が変わっていたため、何もしませんでした。表示を確かめてもう一度押してください。</source>
        <translation>The button changed since you pressed it, so nothing was done. Check the screen and press again.</translation>
    </message>
    <message>
        <source>このリモート操作のアドレスは使えなくなりました（タイマーが再起動しました）。表示のみ続けます。</source>
        <translation>This remote control address no longer works (the timer was restarted). The page goes on as a view only.</translation>
    </message>
</context>
</TS>
