<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ConferenceSettings</name>
    <message>
        <source>true か false ではありません</source>
        <translation>is not true or false</translation>
    </message>
    <message>
        <source>1 から 65535 までの整数ではありません</source>
        <translation>is not a whole number from 1 to 65535</translation>
    </message>
    <message>
        <source>コンマを含む値は使えません</source>
        <translation>contains a comma, which cannot be used</translation>
    </message>
    <message>
        <source>長すぎます</source>
        <translation>is too long</translation>
    </message>
    <message>
        <source>制御文字を含んでいます</source>
        <translation>contains control characters</translation>
    </message>
    <message>
        <source>UTF-8 の文字として読めません（ファイルを UTF-8 で保存してください）</source>
        <translation>cannot be read as UTF-8 text (save the file as UTF-8)</translation>
    </message>
    <message>
        <source>%1 の値が%2</source>
        <translation>the value of %1 %2</translation>
    </message>
    <message>
        <source>会議の設定ファイル「%1」を読めませんでした：%2。</source>
        <translation>Could not read the conference settings file &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>1 から %1 文字で、/ + # や制御文字を含まず、$ で始まらず、前後に空白のない名前にしてください</source>
        <translation>Use a name of 1 to %1 characters, without / + # or control characters, not starting with $ and with no space at either end</translation>
    </message>
    <message>
        <source>パスワードファイル「%1」%2</source>
        <translation>The password file &quot;%1&quot; %2</translation>
    </message>
    <message>
        <source>の持ち主が、タイマーを動かしている利用者ではありません。その利用者のファイルにして、chmod 600 にしてください。</source>
        <translation>is not owned by the user running the timer. Make it that user&apos;s file and chmod 600 it.</translation>
    </message>
    <message>
        <source>は本人以外も読めます。chmod 600 にしてください。</source>
        <translation>can be read by others. chmod 600 it.</translation>
    </message>
    <message>
        <source>は本人以外も書き換えられます。chmod 600 にしてください。</source>
        <translation>can be changed by others. chmod 600 it.</translation>
    </message>
    <message>
        <source>INI ファイルとして読めません</source>
        <translation>it cannot be read as an INI file</translation>
    </message>
    <message>
        <source>会議の設定ファイル「%1」の [conference] で、%2。</source>
        <translation>In [conference] of the conference settings file &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>; </translation>
    </message>
    <message>
        <source>接続先のブローカー（host）が設定されていません。</source>
        <translation>No broker to connect to (host) is set.</translation>
    </message>
    <message>
        <source>接続先のブローカー（host）の名前に空白や / は使えません。</source>
        <translation>The broker&apos;s name (host) cannot contain spaces or /.</translation>
    </message>
    <message>
        <source>ブローカーのポート（port）が 0 です。</source>
        <translation>The broker&apos;s port (port) is 0.</translation>
    </message>
    <message>
        <source>会議の ID（id）が設定されていません。</source>
        <translation>No conference ID (id) is set.</translation>
    </message>
    <message>
        <source>会議の ID（id）は使えない名前です。%1。</source>
        <translation>The conference ID (id) cannot be used. %1.</translation>
    </message>
    <message>
        <source>会場の名前（room）が設定されていません。</source>
        <translation>No room name (room) is set.</translation>
    </message>
    <message>
        <source>会場の名前（room）は使えない名前です。%1。</source>
        <translation>The room name (room) cannot be used. %1.</translation>
    </message>
    <message>
        <source>暗号化なし（tls=false）の接続は、主催者が plain=true を指定したときだけ使えます。</source>
        <translation>A connection without encryption (tls=false) is only allowed when the organisers set plain=true.</translation>
    </message>
    <message>
        <source>パスワードファイル（passwordfile）が設定されていません。パスワードなしの接続は、主催者が plain=true を指定したときだけ使えます。</source>
        <translation>No password file (passwordfile) is set. A connection without a password is only allowed when the organisers set plain=true.</translation>
    </message>
    <message>
        <source>パスワードファイルはありますが、利用者名（user）が設定されていません。</source>
        <translation>There is a password file, but no user name (user) is set.</translation>
    </message>
    <message>
        <source>CA 証明書（cafile）「%1」を読めません：%2。</source>
        <translation>Cannot read the CA certificate (cafile) &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>CA 証明書（cafile）「%1」に PEM 形式の証明書がありません。</source>
        <translation>The CA certificate file (cafile) &quot;%1&quot; holds no certificate in PEM format.</translation>
    </message>
    <message>
        <source>パスワードファイルが指定されていません。</source>
        <translation>No password file is given.</translation>
    </message>
    <message>
        <source>を読めませんでした：%1。</source>
        <translation>could not be read: %1.</translation>
    </message>
    <message>
        <source>が読んでいる間に置き換えられました。もう一度試してください。</source>
        <translation>was replaced while it was being read. Try again.</translation>
    </message>
    <message>
        <source>の最初の行が空です。パスワードを 1 行目に書いてください。</source>
        <translation>has an empty first line. Write the password on the first line.</translation>
    </message>
    <message>
        <source>の最初の行に NUL 文字があります。パスワードに使えない文字です。</source>
        <translation>has a NUL character in its first line, which a password cannot contain.</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1 %2</translation>
    </message>
</context>
</TS>
