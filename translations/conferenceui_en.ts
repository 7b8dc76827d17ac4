<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ConferenceJoinWindow</name>
    <message>
        <source>CA 証明書のファイル</source>
        <translation>CA certificate file</translation>
    </message>
    <message>
        <source>パスワードのファイル</source>
        <translation>Password file</translation>
    </message>
    <message>
        <source>会議全体に参加</source>
        <translation>Join the conference</translation>
    </message>
    <message>
        <source>ブローカー:</source>
        <translation>Broker:</translation>
    </message>
    <message>
        <source>ポート:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>TLS で暗号化する</source>
        <translation>Encrypt with TLS</translation>
    </message>
    <message>
        <source>CA 証明書:</source>
        <translation>CA certificate:</translation>
    </message>
    <message>
        <source>ユーザー名:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>パスワードのファイル:</source>
        <translation>Password file:</translation>
    </message>
    <message>
        <source>会議 ID:</source>
        <translation>Conference ID:</translation>
    </message>
    <message>
        <source>会場名:</source>
        <translation>Room name:</translation>
    </message>
    <message>
        <source>例: B会場</source>
        <translation>e.g. Room B</translation>
    </message>
    <message>
        <source>暗号化なし・パスワードなしの接続を認める（本部の指示があるときだけ）</source>
        <translation>Allow a connection without encryption or password (only when the organisers say so)</translation>
    </message>
    <message>
        <source>読み込む…</source>
        <translation>Read…</translation>
    </message>
    <message>
        <source>本部から配られた設定ファイルを読み込みます</source>
        <translation>Reads the settings file handed out by the organisers</translation>
    </message>
    <message>
        <source>参加</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>選ぶ…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>本部の設定ファイルを読み込む</source>
        <translation>Read the organisers&apos; settings file</translation>
    </message>
    <message>
        <source>設定ファイル (*.ini *.cfg *.conf);;すべてのファイル (*)</source>
        <translation>Settings files (*.ini *.cfg *.conf);;All files (*)</translation>
    </message>
    <message>
        <source>「%1」に [conference] の設定がありません。</source>
        <translation>&quot;%1&quot; has no [conference] settings.</translation>
    </message>
    <message>
        <source>「%1」を読み込みました。内容を確かめて「参加」を押してください。</source>
        <translation>Read &quot;%1&quot;. Check the settings and press &quot;Join&quot;.</translation>
    </message>
</context>
<context>
    <name>ConferenceLink</name>
    <message>
        <source>「%1」に [conference] の設定がありません。</source>
        <translation>&quot;%1&quot; has no [conference] settings.</translation>
    </message>
    <message>
        <source>会議全体に参加できませんでした。
%1

時計はこのまま動きます。</source>
        <translation>Could not join the conference.
%1

The clock keeps running.</translation>
    </message>
    <message>
        <source>オプションファイル「%1」に選択を保存できませんでした。
%2

次に起動したとき、また会議全体に参加します。</source>
        <translation>Could not save the choice in the options file &quot;%1&quot;.
%2

The timer will join the conference again at its next start.</translation>
    </message>
    <message>
        <source>本部のブローカーが、この会場のユーザー名かパスワードを受け付けませんでした。
本部に確かめて、パスワードのファイルか設定を直してから、もう一度参加してください。</source>
        <translation>The organisers&apos; broker did not accept this room&apos;s user name or password.
Check with the organisers, correct the password file or the settings, then join again.</translation>
    </message>
    <message>
        <source>本部のブローカーと暗号化した接続ができませんでした（証明書が確かめられません）。
本部から配られた CA 証明書のファイルとブローカーの名前を確かめて、もう一度参加してください。</source>
        <translation>Could not make an encrypted connection to the organisers&apos; broker (the certificate cannot be verified).
Check the CA certificate file handed out by the organisers and the broker&apos;s name, then join again.</translation>
    </message>
    <message>
        <source>
（%1）</source>
        <translation>
(%1)</translation>
    </message>
    <message>
        <source>

時計はこのまま動きます。</source>
        <translation>

The clock keeps running.</translation>
    </message>
    <message>
        <source>本部のブローカーが、この会場のトピック %1 を許可しませんでした。
本部には、この会場の時計が届いていません。ユーザー名と会場名の組み合わせを本部に確かめて、設定を直してから、もう一度参加してください。</source>
        <translation>The organisers&apos; broker did not allow this room&apos;s topic %1.
The organisers are not receiving this room&apos;s clock. Check the user name and room name with the organisers, correct the settings, then join again.</translation>
    </message>
    <message>
        <source>本部より：%1</source>
        <translation>From the organisers: %1</translation>
    </message>
    <message>
        <source>%1より：%2</source>
        <translation>From %1: %2</translation>
    </message>
    <message>
        <source>本部からのお知らせ</source>
        <translation>Notice from the organisers</translation>
    </message>
    <message>
        <source>オプションファイル「%1」に設定を保存できませんでした。
%2</source>
        <translation>Could not save the settings in the options file &quot;%1&quot;.
%2</translation>
    </message>
    <message>
        <source>会議全体の一覧を開けませんでした。
%1</source>
        <translation>Could not open the conference overview.
%1</translation>
    </message>
    <message>
        <source>Tavrin 会議全体の一覧</source>
        <translation>Tavrin conference overview</translation>
    </message>
</context>
<context>
    <name>ConferenceMark</name>
    <message>
        <source>暗号化なし</source>
        <translation>unencrypted</translation>
    </message>
    <message>
        <source>パスワードなし</source>
        <translation>no password</translation>
    </message>
    <message>
        <source>暗号化なしで接続中</source>
        <translation>Connected, unencrypted</translation>
    </message>
    <message>
        <source>本部に接続中</source>
        <translation>Connected to the organisers</translation>
    </message>
    <message>
        <source>本部に接続中（%1）</source>
        <translation>Connected to the organisers (%1)</translation>
    </message>
    <message numerus="yes">
        <source>本部に未接続（%n 秒後に再接続）</source>
        <translation>
            <numerusform>Not connected to the organisers (retry in %n s)</numerusform>
            <numerusform>Not connected to the organisers (retry in %n s)</numerusform>
        </translation>
    </message>
    <message>
        <source>・</source>
        <translation> · </translation>
    </message>
    <message>
        <source>本部に接続できません</source>
        <translation>Cannot connect to the organisers</translation>
    </message>
    <message>
        <source>本部に接続できません（%1）</source>
        <translation>Cannot connect to the organisers (%1)</translation>
    </message>
    <message>
        <source>本部に接続しています…</source>
        <translation>Connecting to the organisers…</translation>
    </message>
</context>
</TS>
