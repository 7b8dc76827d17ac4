/*
 * Translates the Japanese pages as they are served. pageInLanguage asks pageLanguage for the code,
 * swaps the listed HTML texts, and adds a dictionary of the texts scriptTexts finds in the script.
 * The HTML texts are looked up in the context WebPage, the script's in the context the caller
 * names. Nothing is cached but the two regular expressions, so a newly installed catalogue takes
 * effect at the next call.
 */
#include "pagetexts.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

constexpr char Context[] = "WebPage";

//: The language of the pages' texts, as the code written in <html lang="…">.
const char *const OwnLanguage = QT_TRANSLATE_NOOP("WebPage", "ja");

// The texts of the pages' HTML (index.html, programme.html, overview.html),
// each exactly as it stands there between two tags or between the quotes
// of an attribute.
const char *const HtmlTexts[] = {
    QT_TRANSLATE_NOOP("WebPage", "学会タイマー Tavrin"),
    QT_TRANSLATE_NOOP("WebPage", "次"),
    QT_TRANSLATE_NOOP("WebPage", "プログラム表"),
    QT_TRANSLATE_NOOP("WebPage", "次の講演"),
    QT_TRANSLATE_NOOP("WebPage", "話者へのメッセージ ▾"),
    QT_TRANSLATE_NOOP("WebPage", "自由に書く"),
    QT_TRANSLATE_NOOP("WebPage", "表示"),
    QT_TRANSLATE_NOOP("WebPage", "消す"),
    QT_TRANSLATE_NOOP("WebPage", "接続しています…"),
    QT_TRANSLATE_NOOP("WebPage", "プログラム表 — 学会タイマー Tavrin"),
    QT_TRANSLATE_NOOP("WebPage", "プログラムは読み込まれていません。"),
    QT_TRANSLATE_NOOP("WebPage", "予定"),
    QT_TRANSLATE_NOOP("WebPage", "開始"),
    QT_TRANSLATE_NOOP("WebPage", "番号"),
    QT_TRANSLATE_NOOP("WebPage", "講演者"),
    QT_TRANSLATE_NOOP("WebPage", "題目"),
    QT_TRANSLATE_NOOP("WebPage", "時間（分）"),
    QT_TRANSLATE_NOOP("WebPage", "過不足"),
    QT_TRANSLATE_NOOP("WebPage", "時計の表示へ"),
    QT_TRANSLATE_NOOP("WebPage", "会議全体の一覧 — 学会タイマー Tavrin"),
};

const QRegularExpression &markedText()
{
    // The text may hold no quote, backslash or line break, so what is captured is the string's
    // value as it stands and can serve as the lookup key.
    static const QRegularExpression re(QStringLiteral(R"(\bqsTr\('([^'\\\r\n]*)'\))"));
    return re;
}

// A call, not the script's own definition of qsTr.
const QRegularExpression &anyCall()
{
    static const QRegularExpression re(QStringLiteral(R"((?<!function )\bqsTr\()"));
    return re;
}

QString translated(const char *context, const QString &text)
{
    // Without a translation this returns the text itself, so a gap in a catalogue shows Japanese,
    // not a blank.
    return QCoreApplication::translate(context, text.toUtf8().constData());
}

QByteArray dictionary(const QByteArray &script, const char *context)
{
    QJsonObject texts;
    for (const QString &text : scriptTexts(script))
        texts.insert(text, translated(context, text));
    return QJsonDocument(texts).toJson(QJsonDocument::Compact);
}

} // namespace

QString pageLanguage()
{
    // Only what an attribute and an address can hold as they are.
    QString code = QCoreApplication::translate(Context, OwnLanguage);
    // Keeps ASCII letters, digits and hyphens: "en-GB" stays whole, "en GB" becomes "enGB". If
    // nothing is left, the pages' own code is used.
    code.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-'); });
    return code.isEmpty() ? QString::fromLatin1(OwnLanguage) : code;
}

QByteArray pageInLanguage(const QByteArray &html, const QByteArray &script, const char *context)
{
    const QString language = pageLanguage();
    if (language == QLatin1String(OwnLanguage))
        return html;
    QString page = QString::fromUtf8(html);
    for (const char *text : HtmlTexts) {
        const QString japanese = QString::fromUtf8(text);
        const QString english = translated(Context, japanese).toHtmlEscaped();
        // The delimiters on both sides are part of the match, so the entry 次 does not touch the
        // beginning of 次の講演. Escaping keeps a translation with < or & from becoming markup.
        page.replace(QLatin1Char('>') + japanese + QLatin1Char('<'), QLatin1Char('>') + english + QLatin1Char('<'));
        page.replace(QLatin1String("=\"") + japanese + QLatin1Char('"'), QLatin1String("=\"") + english + QLatin1Char('"'));
    }
    // Escaped because the JSON is full of double quotes, which would end the attribute; the
    // browser turns &quot; back when it reads it.
    const QString texts = QString::fromUtf8(dictionary(script, context)).toHtmlEscaped();
    // Matches this exact tag only. Both values go in with one arg() call, so a %1 inside a
    // translation is not taken for a placeholder.
    page.replace(QStringLiteral("<html lang=\"%1\">").arg(QLatin1String(OwnLanguage)),
                 QStringLiteral("<html lang=\"%1\" data-texts=\"%2\">").arg(language, texts));
    return page.toUtf8();
}

QStringList scriptTexts(const QByteArray &script, int *unread)
{
    const QString source = QString::fromUtf8(script);
    QStringList texts;
    int calls = 0;
    // Counts repeats too, although the list keeps each text once: qsTr('a'), qsTr('a') and
    // qsTr("b") give one text, two calls and one unread.
    for (auto it = markedText().globalMatch(source); it.hasNext(); ++calls) {
        const QString text = it.next().captured(1);
        if (!texts.contains(text))
            texts.append(text);
    }
    if (unread)
        *unread = int(source.count(anyCall())) - calls;
    return texts;
}
