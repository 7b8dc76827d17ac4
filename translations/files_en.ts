<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>RegularFile</name>
    <message>
        <source>ファイルがありません</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>普通のファイルではありません（パイプや装置、フォルダーなど）</source>
        <translation>It is not a regular file (but a pipe, a device, a folder or the like)</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（%1 を超えています）</source>
        <translation>The file is too large (over %1)</translation>
    </message>
    <message>
        <source>ファイルを読み込めません（読み取りが許可されていない可能性があります）</source>
        <translation>The file cannot be read (reading it may not be permitted)</translation>
    </message>
    <message>
        <source>同じ名前のものが普通のファイルではありません（パイプや装置、フォルダーなど）</source>
        <translation>What has that name is not a regular file (but a pipe, a device, a folder or the like)</translation>
    </message>
    <message>
        <source>同じ名前のリンクがあり、そのリンク先がありません</source>
        <translation>A link has that name, and what it leads to does not exist</translation>
    </message>
    <message>
        <source>ファイルを開けません（フォルダーが書き込み禁止か、ありません）: %1</source>
        <translation>Cannot open the file (the folder is write-protected or does not exist): %1</translation>
    </message>
    <message>
        <source>書き込みが途中で失敗しました（ディスクがいっぱいかもしれません）: %1</source>
        <translation>Writing stopped part way (the disk may be full): %1</translation>
    </message>
</context>
</TS>
