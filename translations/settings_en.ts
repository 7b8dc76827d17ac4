<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>OptionsFile</name>
    <message>
        <source>オプションファイル「%1」を読めませんでした：%2。すべての選択を既定のまま起動しました。</source>
        <translation>Could not read the options file &quot;%1&quot;.
%2. The timer started with every choice at its default.</translation>
    </message>
    <message>
        <source>INI ファイルとして読めません</source>
        <translation>It cannot be read as an INI file</translation>
    </message>
    <message numerus="yes">
        <source>オプションファイル「%1」の %2 の値が読めないため、既定の値を使います。</source>
        <translation>
            <numerusform>The value of %2 in the options file &quot;%1&quot; cannot be read, so its default is used.</numerusform>
            <numerusform>The values of %2 in the options file &quot;%1&quot; cannot be read, so their defaults are used.</numerusform>
        </translation>
    </message>
    <message>
        <source>、</source>
        <comment>between keys</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>起動したフォルダーがもうありません</source>
        <translation>The folder the timer started in is gone</translation>
    </message>
    <message>
        <source>今のファイルを読めないため、書き換えません：%1</source>
        <translation>The present file cannot be read, so it is not rewritten: %1</translation>
    </message>
    <message>
        <source>ファイルの形式が正しくありません</source>
        <translation>The file&apos;s format is not right</translation>
    </message>
    <message>
        <source>書き込む内容を一時フォルダーに用意できませんでした</source>
        <translation>Could not prepare what is to be written in a temporary folder</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>「%1」を書き込めませんでした（ディスクの空きが足りない可能性があります）</source>
        <translation>Could not write &quot;%1&quot; (the disk may be full)</translation>
    </message>
    <message>
        <source>「%1」はリンクで、そのリンク先がフォルダーのため、保存できません</source>
        <translation>&quot;%1&quot; is a link to a folder, so nothing can be saved there</translation>
    </message>
    <message>
        <source>「%1」という名前のフォルダーがあるため、保存できません</source>
        <translation>A folder is named &quot;%1&quot;, so nothing can be saved under that name</translation>
    </message>
    <message>
        <source>「%1」はリンクで、そのリンク先が普通のファイルではない（パイプや装置などの）ため、保存できません</source>
        <translation>&quot;%1&quot; is a link to something that is not a regular file (a pipe, a device or the like), so nothing can be saved there</translation>
    </message>
    <message>
        <source>「%1」が普通のファイルではない（パイプや装置などの）ため、保存できません</source>
        <translation>&quot;%1&quot; is not a regular file (it is a pipe, a device or the like), so nothing can be saved there</translation>
    </message>
    <message>
        <source>元のファイルが 16 MiB を超えていてコピーせず、このフォルダーでは別名（ハードリンク）で残すこともできません</source>
        <translation>The original file is over 16 MiB, too large to copy, and this folder does not allow keeping it under a second name (a hard link)</translation>
    </message>
    <message>
        <source>元のファイル「%1」を読めません</source>
        <translation>Cannot read the original file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>バックアップ「%1」を作れません</source>
        <translation>Cannot create the backup &quot;%1&quot;</translation>
    </message>
    <message>
        <source>バックアップ「%1」を書き込めません（ディスクの空きが足りない可能性があります）</source>
        <translation>Cannot write the backup &quot;%1&quot; (the disk may be full)</translation>
    </message>
    <message>
        <source>書き込んだ内容で「%1」を置き換えられませんでした</source>
        <translation>Could not replace &quot;%1&quot; with what was written</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした</source>
        <translation>Could not save &quot;%1&quot;</translation>
    </message>
    <message>
        <source>「%1」はリンクで、そのリンク先がないため、保存できません</source>
        <translation>&quot;%1&quot; is a link to nothing, so nothing can be saved there</translation>
    </message>
    <message>
        <source>フォルダー「%1」に書き込みが許可されていないため、保存できません</source>
        <translation>Writing to the folder &quot;%1&quot; is not permitted, so nothing can be saved there</translation>
    </message>
    <message>
        <source>「%1」が読み取り専用のため、上書きできません（ファイルの書き込み許可を確かめてください）</source>
        <translation>&quot;%1&quot; is read-only and cannot be overwritten (check the file&apos;s write permission)</translation>
    </message>
    <message>
        <source>バックアップに使える名前（「%1」〜「%2」）がすべて使われています</source>
        <translation>Every name a backup may take (&quot;%1&quot; to &quot;%2&quot;) is in use</translation>
    </message>
    <message>
        <source>フォルダー「%1」に新しいファイルを作れませんでした（%2）</source>
        <translation>Could not create a new file in the folder &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>「%1」は書き込みましたが、ディスクに記録されたことを確かめられませんでした</source>
        <translation>&quot;%1&quot; was written, but it could not be confirmed that it reached the disk</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>%1 行目の途中でファイルが終わっていて、その先の値がありません</source>
        <translation>The file ends part way through line %1, without the values after it</translation>
    </message>
    <message>
        <source>1 行目がありません</source>
        <translation>Line 1 is missing</translation>
    </message>
    <message>
        <source>ファイルが %1 行目で終わっていて、%2 行目から先がありません</source>
        <translation>The file ends at line %1: line %2 and those after it are missing</translation>
    </message>
    <message>
        <source>数値がありません</source>
        <translation>A number is missing</translation>
    </message>
    <message>
        <source>「%1」は数値ではありません</source>
        <translation>&quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>%1 は -32768～32767 の範囲を超えています</source>
        <translation>%1 is outside the range -32768 to 32767</translation>
    </message>
    <message>
        <source>数値の後に余分な「%1」があります</source>
        <translation>There is an extra &quot;%1&quot; after the numbers</translation>
    </message>
    <message>
        <source>%1 %2 分は使える範囲（-546～546 分）を外れています</source>
        <translation>%1 of %2 min is outside the range that works (-546 to 546 min)</translation>
    </message>
    <message>
        <source>口演時間</source>
        <translation>The talk time</translation>
    </message>
    <message>
        <source>口演時間と討論時間の合計</source>
        <translation>The total of talk and discussion</translation>
    </message>
    <message>
        <source>予鈴の時刻（口演時間 − 予鈴）</source>
        <translation>The warning bell&apos;s time (talk time − warning bell)</translation>
    </message>
    <message>
        <source>%1 として読めない文字があります</source>
        <translation>Some characters cannot be read as %1</translation>
    </message>
    <message>
        <source>UTF-16 のファイルは読めません（Shift-JIS か UTF-8 で保存し直してください）</source>
        <translation>A UTF-16 file cannot be read (save it again as Shift-JIS or UTF-8)</translation>
    </message>
    <message>
        <source>ファイルが空です</source>
        <translation>The file is empty</translation>
    </message>
    <message>
        <source>ファイルを開けません</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>設定ファイル「%1」の %2 行目が正しくありません：%3。</source>
        <translation>Line %2 of the settings file &quot;%1&quot; is not right.
%3.</translation>
    </message>
    <message>
        <source>設定ファイル「%1」を読み込めません：%2。</source>
        <translation>Cannot read the settings file &quot;%1&quot;.
%2.</translation>
    </message>
    <message>
        <source>

今回は初期値（口演時間 8 分、討論時間 2 分）で起動します。
このファイルは消さずに残し、［終了］のときに「%1.bak」（その名前が使われていれば「%1.bak.1」など）としてバックアップしてから、新しい設定を書き込みます。</source>
        <translation>

This time the timer starts with the initial values (talk 8 min, discussion 2 min).
The file is kept, not deleted: at Exit it is backed up as &quot;%1.bak&quot; (or &quot;%1.bak.1&quot; and so on, if that name is taken) before the new settings are written.</translation>
    </message>
    <message>
        <source>%1 行目のテキストに改行が含まれているため、保存できません</source>
        <translation>The text on line %1 holds a line break, so it cannot be saved</translation>
    </message>
    <message>
        <source>%1 行目のテキストに %2 で書けない文字があるため、保存できません</source>
        <translation>The text on line %1 holds characters that %2 cannot write, so it cannot be saved</translation>
    </message>
    <message>
        <source>テキストが UTF-8 と読み違えられるため、Shift-JIS では保存できません</source>
        <translation>The texts would be read back as UTF-8, so they cannot be saved in Shift-JIS</translation>
    </message>
    <message>
        <source>保存先のフォルダーがありません（削除されたか、移された可能性があります）</source>
        <translation>The folder to save in is gone (it may have been deleted or moved)</translation>
    </message>
    <message>
        <source>読めなかった元のファイルのバックアップを作れません：%1</source>
        <translation>Cannot back up the original file, which could not be read. %1</translation>
    </message>
</context>
<context>
    <name>TalkLog</name>
    <message>
        <source>口演の記録を「%1」に書き込めませんでした。
%2

時計はそのまま動いています。この口演の行は記録されていません。</source>
        <translation>Could not write to the talk log &quot;%1&quot;.
%2

The clock runs on as before. This talk&apos;s line is not in the log.</translation>
    </message>
</context>
</TS>
