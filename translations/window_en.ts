<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ConferenceRoom</name>
    <message>
        <source>学会タイマー Tavrin</source>
        <translation>Conference timer Tavrin</translation>
    </message>
    <message>
        <source>%1（%2×%3）</source>
        <translation>%1 (%2×%3)</translation>
    </message>
    <message>
        <source>話者用画面を表示</source>
        <translation>Show speaker screen</translation>
    </message>
    <message>
        <source>話者用画面の表示先</source>
        <translation>Speaker screen on</translation>
    </message>
    <message>
        <source>全画面表示</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>起動時に全画面表示</source>
        <translation>Full screen at start</translation>
    </message>
    <message>
        <source>口演の記録を %1 に残す</source>
        <translation>Keep a talk log in %1</translation>
    </message>
    <message>
        <source>自動（メインウィンドウのない最初の画面）</source>
        <translation>Automatic (first screen without the main window)</translation>
    </message>
    <message>
        <source>%1（未接続）</source>
        <translation>%1 (not connected)</translation>
    </message>
    <message>
        <source>選んだ画面が接続されたら自動で表示</source>
        <translation>Show when the chosen screen is connected</translation>
    </message>
    <message>
        <source>オプションファイル「%1」に選択を保存できませんでした。
%2

この選択は、次に起動したときには元に戻ります。</source>
        <translation>Could not save the choice in the options file &quot;%1&quot;.
%2

At the next start this choice will be as it was before.</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>入力できるのは 546 分までです</source>
        <translation>Enter at most 546 min</translation>
    </message>
    <message>
        <source>口演時間と討論時間の合計は 546 分までにしてください</source>
        <translation>Talk and discussion together: at most 546 min</translation>
    </message>
    <message>
        <source>予鈴の時刻（口演時間 − 予鈴）が -546〜546 分を外れます</source>
        <translation>Warning bell (talk − warning) outside -546 to 546 min</translation>
    </message>
    <message>
        <source>学会タイマー&#x3000;Tavrin   ver. 1.3</source>
        <translation>Conference timer  Tavrin   ver. 1.3</translation>
    </message>
    <message>
        <source>＝</source>
        <translation>=</translation>
    </message>
    <message>
        <source>＋</source>
        <translation>+</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>合計</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>討論時間</source>
        <translation>Discussion</translation>
    </message>
    <message>
        <source>口演時間</source>
        <translation>Talk</translation>
    </message>
    <message>
        <source>カウントダウンで表示</source>
        <translation>Count down</translation>
    </message>
    <message>
        <source>口演時間終了の１分前に予鈴</source>
        <translation>Warning bell at 1 min left</translation>
    </message>
    <message>
        <source>%1。

バックアップを作らずに保存しますか？
［保存する］：読めなかった元の「%2」を新しい設定で置き換えて終了します。元の内容は戻せません。
［保存しない］：何も保存せず、このまま使い続けます。</source>
        <translation>%1.

Save without a backup?
[Save]: replaces the unreadable &quot;%2&quot; with the new settings and exits. Its old contents cannot be brought back.
[Don&apos;t save]: saves nothing and carries on as before.</translation>
    </message>
    <message>
        <source>保存する</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存しない</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>設定ファイル「%1」を保存できませんでした。
%2。

%3原因を取り除いてから、もう一度［終了］を押してください。</source>
        <translation>Could not save the settings file &quot;%1&quot;.
%2.

%3Remove the cause, then press [Exit] again.</translation>
    </message>
    <message>
        <source>元のファイルはそのまま残っています。</source>
        <translation>The old file is left as it was. </translation>
    </message>
    <message>
        <source>設定ファイルは作られていません。</source>
        <translation>No settings file has been made. </translation>
    </message>
    <message>
        <source>ベルの音を出せません。
%1

時計はこのまま正しく動き続けますが、ベルは鳴りません。</source>
        <translation>The bells cannot sound.
%1

The clock goes on running correctly, but the bells will not ring.</translation>
    </message>
    <message>
        <source>ベルが鳴りません：音声サーバーに接続できません</source>
        <translation>Bells silent: no connection to the sound server</translation>
    </message>
    <message>
        <source>口演時間を計っています</source>
        <translation>Timing a talk</translation>
    </message>
</context>
<context>
    <name>SpeakerScreen</name>
    <message>
        <source>学会タイマー Tavrin&#x3000;話者用画面</source>
        <translation>Conference timer Tavrin  speaker screen</translation>
    </message>
</context>
</TS>
