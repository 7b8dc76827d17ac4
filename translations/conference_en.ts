<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>MqttLink</name>
    <message>
        <source>本部のサーバー %1:%2</source>
        <translation>the organisers&apos; server %1:%2</translation>
    </message>
    <message>
        <source>接続を拒否されました</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>時間内に応答がありませんでした</source>
        <translation>no answer in time</translation>
    </message>
    <message>
        <source>そのアドレスに届きません</source>
        <translation>that address cannot be reached</translation>
    </message>
    <message>
        <source>ネットワークにつながっていません</source>
        <translation>not connected to a network</translation>
    </message>
    <message>
        <source>接続を切られました</source>
        <translation>the connection was closed</translation>
    </message>
    <message>
        <source>そのアドレスは使えません</source>
        <translation>that address cannot be used</translation>
    </message>
    <message>
        <source>通信の誤り: %1</source>
        <translation>network error: %1</translation>
    </message>
    <message>
        <source>権限がありません</source>
        <translation>not allowed</translation>
    </message>
    <message>
        <source>トピック名が正しくありません</source>
        <translation>the topic name is not valid</translation>
    </message>
    <message>
        <source>量の上限を超えました</source>
        <translation>over the quota</translation>
    </message>
    <message>
        <source>大きすぎます</source>
        <translation>too large</translation>
    </message>
    <message>
        <source>サーバーが混み合っています</source>
        <translation>the server is busy</translation>
    </message>
    <message>
        <source>サーバーが受け付けていません</source>
        <translation>the server is not taking connections</translation>
    </message>
    <message>
        <source>サーバーが停止するところです</source>
        <translation>the server is shutting down</translation>
    </message>
    <message>
        <source>同じクライアント ID の別の接続に置き換えられました</source>
        <translation>replaced by another connection with the same client ID</translation>
    </message>
    <message>
        <source>サーバーへの応答が遅れました</source>
        <translation>answered the server too late</translation>
    </message>
    <message>
        <source>理由コード 0x%1</source>
        <translation>reason code 0x%1</translation>
    </message>
    <message numerus="yes">
        <source>%1 との接続が切れました（%2）。%n 秒後にもう一度試みます。</source>
        <translation>
            <numerusform>Lost the connection to %1 (%2). Trying again in %n second.</numerusform>
            <numerusform>Lost the connection to %1 (%2). Trying again in %n seconds.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 に接続できません（%2）。%n 秒後にもう一度試みます。</source>
        <translation>
            <numerusform>Cannot connect to %1 (%2). Trying again in %n second.</numerusform>
            <numerusform>Cannot connect to %1 (%2). Trying again in %n seconds.</numerusform>
        </translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>%1 に接続しています…</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>暗号化の準備ができませんでした（システムの証明書 /etc/ssl/certs を読めません）。</source>
        <translation>Could not set up encryption (cannot read the system&apos;s certificates in /etc/ssl/certs).</translation>
    </message>
    <message>
        <source>暗号化の準備ができませんでした（CA ファイル %1 を読めません）。</source>
        <translation>Could not set up encryption (cannot read the CA file %1).</translation>
    </message>
    <message>
        <source>サーバーが応答しません</source>
        <translation>the server does not answer</translation>
    </message>
    <message>
        <source>サーバー名 %1 が見つかりません</source>
        <translation>the server name %1 is not found</translation>
    </message>
    <message>
        <source>%1 への接続の設定が正しくありません。</source>
        <translation>The settings for connecting to %1 are not valid.</translation>
    </message>
    <message>
        <source>システムの証明書</source>
        <translation>the system&apos;s certificates</translation>
    </message>
    <message>
        <source>CA ファイル %1</source>
        <translation>CA file %1</translation>
    </message>
    <message>
        <source>本部のサーバーの証明書を確かめられませんでした（%1）。</source>
        <translation>Could not verify the organisers&apos; server certificate (%1).</translation>
    </message>
    <message>
        <source>暗号化の準備ができませんでした（システムの証明書）。</source>
        <translation>Could not set up encryption (the system&apos;s certificates).</translation>
    </message>
    <message>
        <source>暗号化の準備ができませんでした（%1 が証明書として読めません）。</source>
        <translation>Could not set up encryption (%1 cannot be read as a certificate).</translation>
    </message>
    <message>
        <source>本部のサーバーと暗号化した接続を始められませんでした（%1）。</source>
        <translation>Could not start an encrypted connection to the organisers&apos; server (%1).</translation>
    </message>
    <message>
        <source>ユーザー名かパスワードが違うため、本部のサーバーに断られました。</source>
        <translation>The organisers&apos; server refused the user name or password.</translation>
    </message>
    <message>
        <source>この接続は本部のサーバーに締め出されています。</source>
        <translation>The organisers&apos; server has banned this connection.</translation>
    </message>
    <message>
        <source>本部のサーバーがクライアント ID を受け付けませんでした。</source>
        <translation>The organisers&apos; server did not accept the client ID.</translation>
    </message>
    <message>
        <source>本部のサーバーが MQTT 5 に対応していません。</source>
        <translation>The organisers&apos; server does not support MQTT 5.</translation>
    </message>
    <message>
        <source>サーバーの応答が途絶えました</source>
        <translation>the server stopped answering</translation>
    </message>
    <message>
        <source>接続が切れました</source>
        <translation>the connection was lost</translation>
    </message>
    <message>
        <source>サーバーから正しくないデータが届きました</source>
        <translation>the server sent data that is not valid</translation>
    </message>
    <message>
        <source>%1 に送れません（%2）。</source>
        <translation>Cannot send to %1 (%2).</translation>
    </message>
    <message>
        <source>%1 を受信できません（トピック名が正しくありません）。</source>
        <translation>Cannot receive %1 (the topic name is not valid).</translation>
    </message>
    <message>
        <source>本部のサーバーが %1 への送信を断りました（%2）。</source>
        <translation>The organisers&apos; server refused a message to %1 (%2).</translation>
    </message>
    <message>
        <source>本部のサーバーが %1 の受信を断りました（%2）。</source>
        <translation>The organisers&apos; server refused to deliver %1 (%2).</translation>
    </message>
    <message>
        <source>通信の準備ができませんでした（%1）。</source>
        <translation>Could not prepare the connection (%1).</translation>
    </message>
</context>
</TS>
