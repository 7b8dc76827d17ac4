<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AddressWindow</name>
    <message>
        <source>開いているページ: %1</source>
        <translation>Open pages: %1</translation>
    </message>
    <message>
        <source>ブラウザ表示のアドレス</source>
        <translation>Browser view addresses</translation>
    </message>
    <message>
        <source>時計の表示（会場のだれでも）</source>
        <translation>Clock view (anyone in the room)</translation>
    </message>
    <message>
        <source>リモート操作（隠しています）</source>
        <translation>Remote control (hidden)</translation>
    </message>
    <message>
        <source>リモート操作（座長だけに）</source>
        <translation>Remote control (chair only)</translation>
    </message>
    <message>
        <source>リモート操作のコードを隠す</source>
        <translation>Hide the remote&apos;s code</translation>
    </message>
    <message>
        <source>リモート操作のアドレス（秘密の部分は読み上げません）: </source>
        <translation>Remote control address (the secret part is not read out): </translation>
    </message>
    <message>
        <source>ネットワークにつながっていないため、このコンピューターの中でだけ開けます。</source>
        <translation>No network: the view opens on this computer only.</translation>
    </message>
    <message>
        <source>ほかのアドレス: %1</source>
        <translation>Other addresses: %1</translation>
    </message>
    <message>
        <source>、</source>
        <extracomment>Between two of the other addresses.</extracomment>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>WebSharing</name>
    <message>
        <source>オプションファイル「%1」に選択を保存できませんでした。
%2

この選択は、次に起動したときには元に戻ります。</source>
        <translation>Could not save the choice in the options file &quot;%1&quot;.
%2

The next start will not remember it.</translation>
    </message>
    <message>
        <source>オプションファイル「%1」の [web] port: %2
ブラウザ表示は始めていません。</source>
        <translation>Options file &quot;%1&quot;, [web] port: %2
The browser view has not been started.</translation>
    </message>
    <message>
        <source>オプションファイル「%1」の [web] address=%2 は、このコンピューターのアドレスでも名前でもないため、ブラウザ表示を始めていません。
このコンピューターのアドレス（例: 192.168.1.20）か名前を書くか、すべてのアドレスで待ち受けるなら空にしてください。</source>
        <translation>In the options file &quot;%1&quot;, [web] address=%2 is neither an address nor a name of this computer, so the browser view has not been started.
Write an address of this computer (e.g. 192.168.1.20) or its name, or leave it empty to listen on every address.</translation>
    </message>
    <message>
        <source>別の番号を使うには、オプションファイル「%1」の [web] に port=番号 を書くか、tavrin --serve=番号 で起動してください。</source>
        <translation>To use another port, write port=NUMBER under [web] in the options file &quot;%1&quot;, or start the timer with tavrin --serve=NUMBER.</translation>
    </message>
    <message>
        <source>%1時計はこのまま動きます。</source>
        <translation>%1 The clock keeps running.</translation>
    </message>
</context>
</TS>
