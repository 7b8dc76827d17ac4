<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CsvColumn</name>
    <message>
        <source>番号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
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
        <source>所属</source>
        <translation>Affiliation</translation>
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
        <source>状態</source>
        <translation>State</translation>
    </message>
    <message>
        <source>実際の開始</source>
        <translation>Actual start</translation>
    </message>
    <message>
        <source>実際の時間</source>
        <translation>Actual length</translation>
    </message>
</context>
<context>
    <name>Pace</name>
    <message>
        <source>予定どおり、終了見込み %1</source>
        <translation>On schedule, expected end %1</translation>
    </message>
    <message numerus="yes">
        <source>予定より %n 分遅れ、終了見込み %1</source>
        <translation>
            <numerusform>%n minute behind, expected end %1</numerusform>
            <numerusform>%n minutes behind, expected end %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>予定より %n 分早い、終了見込み %1</source>
        <translation>
            <numerusform>%n minute ahead, expected end %1</numerusform>
            <numerusform>%n minutes ahead, expected end %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProgrammeCsv</name>
    <message>
        <source>%1 行目：%2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>UTF-16 として読めないバイトがあります</source>
        <translation>Holds bytes that cannot be read as UTF-16</translation>
    </message>
    <message>
        <source>UTF-8 の印（BOM）がありますが、UTF-8 として読めないバイトがあります</source>
        <translation>Marked as UTF-8 (a byte-order mark), but holds bytes that cannot be read as UTF-8</translation>
    </message>
    <message>
        <source>文字コードを判別できません（UTF-8 でも Shift-JIS でもないバイトがあります）</source>
        <translation>Cannot tell the encoding (holds bytes that are neither UTF-8 nor Shift-JIS)</translation>
    </message>
    <message>
        <source>引用符「&quot;」が閉じられないまま、ファイルが終わっています</source>
        <translation>The file ends before a quote (&quot;) is closed</translation>
    </message>
    <message>
        <source>引用符「&quot;」で閉じた欄のあとに、区切りでない文字が続いています</source>
        <translation>A cell closed with a quote (&quot;) is followed by something other than a separator</translation>
    </message>
    <message>
        <source>「%1」の列が二つあります（%2 列目と %3 列目）</source>
        <translation>Two columns for &quot;%1&quot; (columns %2 and %3)</translation>
    </message>
    <message>
        <source>見出しに題目の列（題目 / タイトル / Title）がありません</source>
        <translation>The header has no title column (Title)</translation>
    </message>
    <message>
        <source>見出しの行が見つかりません（題目 / タイトル / Title と 口演 / 講演 / Talk の列の名前を書いた行が必要です）</source>
        <translation>No header line found (a line naming the columns Title and Talk is needed)</translation>
    </message>
    <message>
        <source>口演時間「%1」を分の数として読めません（例：12、12分）</source>
        <translation>Talk time &quot;%1&quot; is not a number of minutes (e.g. 12, 12 min)</translation>
    </message>
    <message>
        <source>討論時間「%1」を分の数として読めません（例：12、12分）</source>
        <translation>Discussion &quot;%1&quot; is not a number of minutes (e.g. 12, 12 min)</translation>
    </message>
    <message>
        <source>口演時間「%1」が長すぎます（1 日を超えています）</source>
        <translation>Talk time &quot;%1&quot; is too long (more than a day)</translation>
    </message>
    <message>
        <source>討論時間「%1」が長すぎます（1 日を超えています）</source>
        <translation>Discussion &quot;%1&quot; is too long (more than a day)</translation>
    </message>
    <message>
        <source>題目が空です</source>
        <translation>The title is empty</translation>
    </message>
    <message>
        <source>口演時間が空です</source>
        <translation>The talk time is empty</translation>
    </message>
    <message>
        <source>開始「%1」を時刻として読めません（例：13:05）</source>
        <translation>Start &quot;%1&quot; is not a time of day (e.g. 13:05)</translation>
    </message>
    <message>
        <source>状態「%1」を読めません（空欄か「取消」）</source>
        <translation>State &quot;%1&quot; is not understood (leave it empty, or write cancelled)</translation>
    </message>
    <message>
        <source>実際の開始「%1」を日時として読めません（例：2026-03-09 13:05:00）</source>
        <translation>Actual start &quot;%1&quot; is not a date and time (e.g. 2026-03-09 13:05:00)</translation>
    </message>
    <message>
        <source>実際の時間「%1」を秒数として読めません</source>
        <translation>Actual length &quot;%1&quot; is not a number of seconds</translation>
    </message>
    <message>
        <source>セッションの開始「%1」を時刻として読めません（例：13:00）</source>
        <translation>Session start &quot;%1&quot; is not a time of day (e.g. 13:00)</translation>
    </message>
    <message>
        <source>見出しに口演時間の列（口演 / 講演 / Talk）がありません</source>
        <translation>The header has no talk time column (Talk)</translation>
    </message>
    <message>
        <source>見出しの行のあとに講演が一つもありません</source>
        <translation>No talk after the header line</translation>
    </message>
    <message>
        <source>テキストのファイルではありません（NUL 文字が含まれています）</source>
        <translation>Not a text file (it holds NUL characters)</translation>
    </message>
    <message>
        <source>ファイルが空です</source>
        <translation>The file is empty</translation>
    </message>
</context>
<context>
    <name>ProgrammeFile</name>
    <message>
        <source>表計算ソフトのブック（.xlsx や .xls）のようです。表計算ソフトで「CSV UTF-8（コンマ区切り）」の形式で保存し直したファイルを開いてください</source>
        <translation>This looks like a spreadsheet workbook (.xlsx or .xls). Save it again from the spreadsheet as &quot;CSV UTF-8 (Comma delimited)&quot; and open that file</translation>
    </message>
    <message>
        <source>テキストのファイルではありません（画像やプログラムなどのファイルのようです）</source>
        <translation>Not a text file (it looks like a picture, a program or the like)</translation>
    </message>
    <message>
        <source>スケジュール「%1」を読み込めませんでした。
%2</source>
        <translation>Could not read the schedule &quot;%1&quot;.
%2</translation>
    </message>
    <message>
        <source>プログラム「%1」を読み込めませんでした。
%2</source>
        <translation>Could not read the programme &quot;%1&quot;.
%2</translation>
    </message>
    <message>
        <source>保存しても読み込めない内容のため、保存しませんでした（%1）</source>
        <translation>Not saved, since the file would not read back (%1)</translation>
    </message>
    <message>
        <source>保存先のフォルダーがありません（削除されたか、移された可能性があります）</source>
        <translation>The folder to save in is gone (it may have been deleted or moved)</translation>
    </message>
    <message>
        <source>元のファイルのバックアップを作れないため、保存しませんでした：%1</source>
        <translation>Not saved, since the file there could not be backed up: %1</translation>
    </message>
</context>
<context>
    <name>ScheduleXml</name>
    <message>
        <source>%1 の %2</source>
        <translation>%2 in %1</translation>
    </message>
    <message>
        <source>スケジュール XML ではありません：最初の要素が %1 です（&lt;schedule&gt; のはずです）</source>
        <translation>Not a schedule XML: the first element is %1 (it should be &lt;schedule&gt;)</translation>
    </message>
    <message>
        <source>スケジュール XML に &lt;schedule&gt; 要素がありません</source>
        <translation>The schedule XML has no &lt;schedule&gt; element</translation>
    </message>
    <message>
        <source>スケジュール XML に講演（&lt;event&gt;）がひとつもありません</source>
        <translation>The schedule XML holds no talk (&lt;event&gt;)</translation>
    </message>
    <message>
        <source>スケジュール XML に要素がひとつもありません</source>
        <translation>The schedule XML holds no element at all</translation>
    </message>
    <message>
        <source>XML として読めません（%1）</source>
        <translation>Cannot be read as XML (%1)</translation>
    </message>
    <message>
        <source>実体の宣言（&lt;!ENTITY&gt;）がある文書は読みません</source>
        <translation>Documents that declare entities (&lt;!ENTITY&gt;) are not read</translation>
    </message>
    <message>
        <source>要素の入れ子が深すぎます（%1 段まで）</source>
        <translation>Elements are nested too deep (at most %1 levels)</translation>
    </message>
    <message>
        <source>スケジュール XML の %1 行目、%2：%3</source>
        <translation>Schedule XML, line %1, %2: %3</translation>
    </message>
    <message>
        <source>スケジュール XML の %1 行目：%2</source>
        <translation>Schedule XML, line %1: %2</translation>
    </message>
    <message>
        <source>スケジュール XML の %1：%2</source>
        <translation>Schedule XML, %1: %2</translation>
    </message>
    <message>
        <source>date=&quot;%1&quot; は日付として読めません（YYYY-MM-DD で書きます）</source>
        <translation>date=&quot;%1&quot; is not a date (write YYYY-MM-DD)</translation>
    </message>
    <message>
        <source>「%1」は時刻として読めません（HH:MM で書きます）</source>
        <translation>&quot;%1&quot; is not a time of day (write HH:MM)</translation>
    </message>
    <message>
        <source>開始時刻（&lt;start&gt;）がありません</source>
        <translation>No start time (&lt;start&gt;)</translation>
    </message>
    <message>
        <source>長さ（&lt;duration&gt;）がありません</source>
        <translation>No length (&lt;duration&gt;)</translation>
    </message>
    <message>
        <source>「%1」は長さとして読めません（HH:MM か H:MM:SS で書きます）</source>
        <translation>&quot;%1&quot; is not a length (write HH:MM or H:MM:SS)</translation>
    </message>
    <message>
        <source>第 %1 日</source>
        <translation>Day %1</translation>
    </message>
    <message>
        <source>選んだ日はスケジュールにありません</source>
        <translation>The chosen day is not in the schedule</translation>
    </message>
    <message>
        <source>%1 には会場「%2」の講演がありません</source>
        <translation>%1 has no talks in the room &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 の %2 には %3 に始まる講演がありません</source>
        <translation>No talk in %2 on %1 starts within %3</translation>
    </message>
</context>
<context>
    <name>SpeakerMessage</name>
    <message>
        <source>あと 1 分です</source>
        <translation>1 minute left</translation>
    </message>
    <message>
        <source>まとめてください</source>
        <translation>Please wrap up</translation>
    </message>
    <message>
        <source>質疑に移ってください</source>
        <translation>Please move on to questions</translation>
    </message>
    <message>
        <source>時間です</source>
        <translation>Time is up</translation>
    </message>
</context>
<context>
    <name>Talk</name>
    <message>
        <source>口演時間 %1 分は入力できる範囲（-%2〜%2 分）を外れます</source>
        <translation>Talk time of %1 min is outside what the timer takes (-%2 to %2 min)</translation>
    </message>
    <message>
        <source>討論時間 %1 分は入力できる範囲（-%2〜%2 分）を外れます</source>
        <translation>Discussion of %1 min is outside what the timer takes (-%2 to %2 min)</translation>
    </message>
    <message>
        <source>口演時間と討論時間の合計 %1 分が -%2〜%2 分を外れます</source>
        <translation>Talk time and discussion together, %1 min, are outside -%2 to %2 min</translation>
    </message>
</context>
</TS>
