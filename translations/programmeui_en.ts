<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ProgrammeRoom</name>
    <message>
        <source>講演の切り替えは、リセットしてからできます</source>
        <translation>Reset first to change the talk</translation>
    </message>
    <message>
        <source>プログラムを開く…</source>
        <translation>Open programme…</translation>
    </message>
    <message>
        <source>次の講演</source>
        <translation>Next talk</translation>
    </message>
    <message>
        <source>前の講演</source>
        <translation>Previous talk</translation>
    </message>
    <message>
        <source>プログラム表…</source>
        <translation>Programme table…</translation>
    </message>
    <message>
        <source>プログラムを開く</source>
        <translation>Open programme</translation>
    </message>
    <message>
        <source>プログラム (*.csv *.xml)</source>
        <translation>Programmes (*.csv *.xml)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>「%1」: %2</source>
        <comment>a file, then why it cannot be read</comment>
        <translation>&quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>「%1」には講演が 1 件もありません。</source>
        <translation>&quot;%1&quot; holds no talks.</translation>
    </message>
    <message>
        <source>このプログラムには、時計に入れられる講演がありません</source>
        <translation>This programme has no talk the clock can take</translation>
    </message>
    <message>
        <source>最初の講演の時間は、リセットしたときに入ります</source>
        <translation>The first talk&apos;s minutes are entered at Reset</translation>
    </message>
    <message>
        <source>前に開いたプログラムがそのまま使われます。</source>
        <translation>The programme opened before stays in use.</translation>
    </message>
    <message>
        <source>時計はこのまま使えます。</source>
        <translation>The clock works as before.</translation>
    </message>
    <message>
        <source>プログラムを読み込めませんでした。
%1

%2</source>
        <translation>The programme could not be read.
%1

%2</translation>
    </message>
    <message>
        <source>取り消した講演は選べません</source>
        <translation>A cancelled talk cannot be chosen</translation>
    </message>
    <message>
        <source>この講演の時間（%1＋%2 分）は時計に入れられません</source>
        <translation>This talk&apos;s time (%1 + %2 min) cannot be put on the clock</translation>
    </message>
    <message>
        <source>プログラムが読み込まれていません</source>
        <translation>No programme loaded</translation>
    </message>
    <message>
        <source>この後に講演はありません</source>
        <translation>No talk after this one</translation>
    </message>
    <message>
        <source>これより前に講演はありません</source>
        <translation>No talk before this one</translation>
    </message>
</context>
<context>
    <name>ProgrammeStrip</name>
    <message>
        <source>%1&#x3000;%2</source>
        <comment>a talk&apos;s number, then its speaker</comment>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>%1「%2」</source>
        <comment>a talk, then its title</comment>
        <translation>%1 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>No. %1</source>
        <comment>a talk without a number: its place</comment>
        <translation>No. %1</translation>
    </message>
    <message>
        <source>現在：なし</source>
        <translation>Now: none</translation>
    </message>
    <message>
        <source>現在：%1</source>
        <comment>the talk being timed</comment>
        <translation>Now: %1</translation>
    </message>
    <message>
        <source>次：なし（最後の講演です）</source>
        <translation>Next: none (this is the last talk)</translation>
    </message>
    <message>
        <source>次：%1</source>
        <comment>the next talk</comment>
        <translation>Next: %1</translation>
    </message>
    <message>
        <source>次：%1&#x3000;%2</source>
        <comment>the next talk&apos;s planned start, then the talk</comment>
        <translation>Next at %1: %2</translation>
    </message>
    <message>
        <source>話者へのメッセージを表示中：%1</source>
        <translation>Shown to the speaker: %1</translation>
    </message>
</context>
<context>
    <name>ProgrammeTable</name>
    <message>
        <source>取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>予定外</source>
        <translation>Out of range</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>講演中</source>
        <translation>In progress</translation>
    </message>
    <message>
        <source>次に計時</source>
        <translation>Up next</translation>
    </message>
    <message>
        <source>番号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>発表者</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>題目</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>予定開始</source>
        <translation>Planned</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>予定（分）</source>
        <translation>Plan (min)</translation>
    </message>
    <message>
        <source>実際</source>
        <translation>Actual</translation>
    </message>
    <message>
        <source>差</source>
        <translation>Diff.</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>、</source>
        <comment>between speakers&apos; names</comment>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>ProgrammeViews</name>
    <message>
        <source>話者用画面に講演者名を表示</source>
        <translation>Show the speaker&apos;s name on the speaker screen</translation>
    </message>
</context>
<context>
    <name>ProgrammeWindow</name>
    <message>
        <source>%1 番目の講演</source>
        <translation>Talk no. %1</translation>
    </message>
    <message>
        <source>前の講演にはできませんでした</source>
        <translation>Could not go to the previous talk</translation>
    </message>
    <message>
        <source>次の講演にはできませんでした</source>
        <translation>Could not go to the next talk</translation>
    </message>
    <message>
        <source>前の講演</source>
        <translation>Previous talk</translation>
    </message>
    <message>
        <source>次の講演</source>
        <translation>Next talk</translation>
    </message>
    <message>
        <source>この講演にする</source>
        <translation>Make current</translation>
    </message>
    <message>
        <source>上へ</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下へ</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>時間を変える</source>
        <translation>Change minutes</translation>
    </message>
    <message>
        <source>CSVで保存…</source>
        <translation>Save as CSV…</translation>
    </message>
    <message>
        <source>口演</source>
        <translation>Talk</translation>
    </message>
    <message>
        <source>＋ 討論</source>
        <translation>+ Discussion</translation>
    </message>
    <message>
        <source> 分</source>
        <translation> min</translation>
    </message>
    <message>
        <source>プログラムは読み込まれていません</source>
        <translation>No programme loaded</translation>
    </message>
    <message>
        <source>終了予定 %1</source>
        <translation>Planned end %1</translation>
    </message>
    <message>
        <source>プログラム表</source>
        <translation>Programme table</translation>
    </message>
    <message>
        <source>%1&#x3000;%2</source>
        <comment>the window&apos;s title, then the session or its room</comment>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>取消を戻す</source>
        <translation>Restore talk</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel talk</translation>
    </message>
    <message>
        <source>この講演にはできませんでした</source>
        <translation>Could not make this talk current</translation>
    </message>
    <message>
        <source>いまの講演は取り消せません。先に次の講演に進んでください</source>
        <translation>The current talk cannot be cancelled. Go to the next talk first</translation>
    </message>
    <message>
        <source>%1 を取り消しました</source>
        <translation>%1 cancelled</translation>
    </message>
    <message>
        <source>%1 の取消を戻しました</source>
        <translation>%1 restored</translation>
    </message>
    <message>
        <source>この時間にはできません: %1</source>
        <translation>Cannot set these minutes: %1</translation>
    </message>
    <message>
        <source>この時間にはできません</source>
        <translation>Cannot set these minutes</translation>
    </message>
    <message>
        <source>%1 の時間を %2 分にしました</source>
        <translation>%1 set to %2 min</translation>
    </message>
    <message>
        <source>%1（時間の欄にも入れました）</source>
        <comment>what was done, then that the minute boxes have it too</comment>
        <translation>%1 (also put in the minute boxes)</translation>
    </message>
    <message>
        <source>%1。計時中のため時間の欄は変えていません</source>
        <comment>what was done, then why the minute boxes do not have it</comment>
        <translation>%1. The clock is running: the minute boxes are unchanged</translation>
    </message>
    <message>
        <source>プログラムをCSVで保存</source>
        <translation>Save programme as CSV</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>保存するプログラムがありません</source>
        <translation>No programme to save</translation>
    </message>
    <message>
        <source>保存できませんでした: %1</source>
        <translation>Could not save: %1</translation>
    </message>
    <message>
        <source>保存しました: %1</source>
        <translation>Saved: %1</translation>
    </message>
</context>
<context>
    <name>ScheduleDialog</name>
    <message>
        <source>スケジュールから読み込む</source>
        <translation>Load from schedule</translation>
    </message>
    <message>
        <source>%1 から読み込む</source>
        <translation>Load from %1</translation>
    </message>
    <message>
        <source>講演の長さの割合</source>
        <translation>Share of each talk&apos;s length</translation>
    </message>
    <message>
        <source>固定の長さ</source>
        <translation>Fixed length</translation>
    </message>
    <message>
        <source> 分</source>
        <translation> min</translation>
    </message>
    <message>
        <source>日：</source>
        <translation>Day:</translation>
    </message>
    <message>
        <source>会場：</source>
        <translation>Room:</translation>
    </message>
    <message>
        <source>時間：</source>
        <translation>Hours:</translation>
    </message>
    <message>
        <source>〜</source>
        <comment>from one time to another</comment>
        <translation>to</translation>
    </message>
    <message>
        <source>討論：</source>
        <translation>Discussion:</translation>
    </message>
    <message>
        <source>読み込む</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>番号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>題目</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>発表者</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>口演</source>
        <translation>Talk</translation>
    </message>
    <message>
        <source>討論</source>
        <translation>Discussion</translation>
    </message>
    <message>
        <source>（名前のない会場）</source>
        <translation>(room without a name)</translation>
    </message>
    <message>
        <source>セッション %1（%2）</source>
        <translation>Session %1 (%2)</translation>
    </message>
    <message>
        <source>終日</source>
        <translation>Whole day</translation>
    </message>
    <message>
        <source>時間を指定</source>
        <translation>Custom hours</translation>
    </message>
    <message>
        <source>、</source>
        <comment>between speakers&apos; names</comment>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>SpeakerMessageMenu</name>
    <message>
        <source>話者へのメッセージ</source>
        <translation>Message to the speaker</translation>
    </message>
    <message>
        <source>自由入力…</source>
        <translation>Type a message…</translation>
    </message>
    <message>
        <source>メッセージを消す</source>
        <translation>Clear the message</translation>
    </message>
    <message>
        <source>話者用画面に表示する文（%1 字まで）</source>
        <translation>Text for the speaker screen (up to %1 characters)</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SpeakerProgramme</name>
    <message>
        <source>%1&#x3000;%2</source>
        <comment>a talk&apos;s number, then its speaker</comment>
        <translation>%1 · %2</translation>
    </message>
</context>
</TS>
