<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CommandLine</name>
    <message>
        <source>tavrin: --%1 は一度だけ指定してください。
</source>
        <translation>tavrin: give --%1 only once.
</translation>
    </message>
    <message>
        <source>tavrin: --%1 のあとに会議の設定ファイル名を書いてください（--%1=FILE）。
</source>
        <translation>tavrin: --%1 needs the name of the conference&apos;s settings file (--%1=FILE).
</translation>
    </message>
    <message>
        <source>tavrin: --language には ja（日本語）か en（英語）を指定してください（「%1」は使えません）。
</source>
        <translation>tavrin: --language takes ja (Japanese) or en (English), not &quot;%1&quot;.
</translation>
    </message>
    <message>
        <source>オプションの書き方が正しくありません（%1）</source>
        <translation>an option is not written correctly (%1)</translation>
    </message>
    <message>
        <source>不明なオプションです: %1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <source>tavrin: %1
使い方は tavrin --help で表示できます。
</source>
        <translation>tavrin: %1
tavrin --help shows the options.
</translation>
    </message>
    <message>
        <source>tavrin: 不明な引数です: %1
使い方は tavrin --help で表示できます。
</source>
        <translation>tavrin: unknown argument: %1
tavrin --help shows the options.
</translation>
    </message>
    <message>
        <source>tavrin: --serve の%1
</source>
        <translation>tavrin: --serve: %1
</translation>
    </message>
    <message>
        <source>tavrin: --programme のあとにプログラムのファイル名を書いてください。
</source>
        <translation>tavrin: --programme needs the name of the programme file.
</translation>
    </message>
    <message>
        <source>tavrin: --overview は一覧だけを開くので、--conference、--programme、--serve とは一緒に使えません。
</source>
        <translation>tavrin: --overview opens the overview alone and cannot be combined with --conference, --programme or --serve.
</translation>
    </message>
    <message>
        <source>使い方: tavrin [オプション]

学会タイマー Tavrin: 口演時間と討論時間を計り、ベルを鳴らします。

オプション:
  -h, --help        この説明を表示して終了します。
  -v, --version     バージョンを表示して終了します。
  --serve[=PORT]    今回の起動だけ、時計をブラウザにも表示します。
                    同じネットワークの機器から、表示される QR コードか
                    アドレスで開けます。PORT を省くと %1 の
                    [web] port（既定 %2）を使います。
  --programme FILE  セッションのプログラムを開きます。FILE は講演の一覧の
                    CSV か、学会のスケジュール XML です。省くと、起動した
                    フォルダーの %3 を開きます（あるとき）。
  --conference=FILE 今回の起動だけ、FILE の [conference] の設定で会議全体に
                    参加し、この会場の時計を本部に知らせます。FILE は本部
                    から配られた設定ファイルです。
  --overview=FILE   タイマーの代わりに、会議全体の一覧（全会場の時計）だけを
                    開きます。FILE は本部の設定ファイルです。
  --language=LANG   今回の起動だけ、表示の言語を LANG にします（ja：日本語、
                    en：英語）。

ブラウザ表示は、ふだんは切ってあります。右クリックのメニューか、
%1 の [web] enabled=true で毎回入れることもできます。
会議全体への参加も同じくふだんは切ってあり、メニューの「会議全体に参加…」で
入れます。
表示の言語の決まり: --language、メニューの「表示言語」（%1）、
%4 のあるフォルダーでは日本語、それ以外はデスクトップの言語の順です。
</source>
        <translation>Usage: tavrin [options]

Conference timer Tavrin: times the talk and the discussion and rings the bells.

Options:
  -h, --help        Show this help and exit.
  -v, --version     Show the version and exit.
  --serve[=PORT]    For this run, also show the clock in browsers. Devices on
                    the same network open it from the QR code or the address
                    shown. Without PORT, the [web] port of %1
                    is used (%2 by default).
  --programme FILE  Open the session&apos;s programme: FILE is a CSV list of the
                    talks or a conference&apos;s schedule XML. Without it, the
                    timer opens %3 in the start folder
                    when there is one.
  --conference=FILE For this run, join the conference with the [conference]
                    settings of FILE and report this room&apos;s clock to the
                    organisers. FILE is the settings file they hand out.
  --overview=FILE   Instead of the timer, open only the overview of the
                    conference (every room&apos;s clock). FILE is the organisers&apos;
                    settings file.
  --language=LANG   For this run, show the interface in LANG: ja (Japanese)
                    or en (English).

The browser view is off by default. Switch it on in the right-click menu, or
at every start with [web] enabled=true in %1.
Joining the conference is off by default too; switch it on with &quot;Join the
conference...&quot; in the menu.
The language: --language, else the menu&apos;s &quot;Language&quot; (in %1),
else Japanese in a folder with %4, else the desktop&apos;s language.
</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>ヘルプを表示できませんでした。%1</source>
        <translation>The help could not be shown. %1</translation>
    </message>
    <message>
        <source>Tavrin ヘルプ</source>
        <translation>Tavrin Help</translation>
    </message>
</context>
</TS>
