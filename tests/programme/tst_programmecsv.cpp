/*
 * Runs the programme CSV reader and writer against each other and against fixed bytes. The reading
 * rows pair bytes in many encodings and layouts with the Programme expected from them; the error
 * rows pin the cause and the line named, and that nothing is taken from such a file. The writing
 * tests compare exact output and require that reading it gives an equal Programme. Small builders
 * make the expected talks, and a failed comparison prints both sides through dump.
 */
#include "programmecsv.h"

#include <algorithm>

#include <QFile>
#include <QStringEncoder>
#include <QTest>

// Lets a Programme travel through a Qt Test data column. It has to stand outside any namespace and
// before the first use.
Q_DECLARE_METATYPE(Programme)

// The programme as spreadsheet programs and conferences write it, read and
// written back.
class TestProgrammeCsv : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatSpreadsheetsWrite_data();
    void readsWhatSpreadsheetsWrite();
    void badInputNamesItsLine_data();
    void badInputNamesItsLine();
    void writtenFileReadsBackTheSame_data();
    void writtenFileReadsBackTheSame();
    void writtenFileIsWhatSpreadsheetsOpen();
    void sampleFileIsASession();
};

namespace {

// Takes the literal up to its first NUL, so text with a NUL inside has to be built with an
// explicit length.
QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

QByteArray withBom(const QByteArray &bytes)
{
    return "\xEF\xBB\xBF" + bytes;
}

// Encodes with the Windows table for Shift-JIS, which differs from the plain one in a few
// characters. encode() returns a proxy that converts only when assigned, so the result is stored
// as a QByteArray before hasError() is asked.
QByteArray cp932(const QString &text)
{
    QStringEncoder encoder("windows-31j");
    const QByteArray bytes = encoder.encode(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

// Leaves cancelled, actualStart and actualSeconds at their defaults; rows that need them set them
// afterwards.
Talk talk(const QString &code, const QString &title, const QStringList &speakers, int talkMinutes,
          int discussionMinutes, std::optional<QTime> start = std::nullopt, const QString &affiliation = QString())
{
    Talk t;
    t.code = code;
    t.title = title;
    t.speakers = speakers;
    t.affiliation = affiliation;
    t.talkMinutes = talkMinutes;
    t.discussionMinutes = discussionMinutes;
    t.plannedStart = start;
    return t;
}

Programme programmeOf(const QList<Talk> &talks, const QString &session = QString(), const QString &room = QString(),
                      std::optional<QTime> start = std::nullopt)
{
    Programme p;
    p.session = session;
    p.room = room;
    p.plannedStart = start;
    p.talks = talks;
    return p;
}

// Two talks as the rows below write them.
Programme twoTalks()
{
    return programmeOf({talk(QStringLiteral("B-2-01"), QStringLiteral("音声の頑健性評価"),
                             {QStringLiteral("高橋 美咲"), QStringLiteral("佐藤 健一")}, 12, 3, QTime(13, 0),
                             QStringLiteral("東都大学")),
                        talk(QStringLiteral("B-2-02"), QStringLiteral("方言コーパスの構築"),
                             {QStringLiteral("中村 大輔")}, 25, 5, QTime(13, 15), QStringLiteral("北陸工業大学"))});
}

// The rows make other layouts from this text by replacing characters, so no cell may hold a comma,
// semicolon, tab or bar of its own: it would be replaced too and split the cell.
const char *TwoTalksJapanese = "番号,開始,題目,発表者,所属,口演,討論\r\n"
                               "B-2-01,13:00,音声の頑健性評価,高橋 美咲、佐藤 健一,東都大学,12,3\r\n"
                               "B-2-02,13:15,方言コーパスの構築,中村 大輔,北陸工業大学,25,5\r\n";

QString optionalTime(const std::optional<QTime> &t)
{
    // A dash keeps a missing time apart from midnight, which prints as 00:00:00.
    return t ? t->toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("-");
}

// Used for messages only, equality being decided by operator==. A field that takes part in the
// comparison but is not printed here would make two unequal programmes look alike.
QString dump(const Programme &p)
{
    QString s = QStringLiteral("session[%1] room[%2] start[%3]\n").arg(p.session, p.room, optionalTime(p.plannedStart));
    for (const Talk &t : p.talks) {
        s += QStringLiteral("  [%1] [%2] [%3] [%4] %5+%6 start[%7] cancelled[%8] actual[%9 %10]\n")
                 .arg(t.code, t.title, t.speakers.join(u'|'), t.affiliation)
                 .arg(t.talkMinutes)
                 .arg(t.discussionMinutes)
                 .arg(optionalTime(t.plannedStart))
                 .arg(t.cancelled)
                 .arg(t.actualStart ? t.actualStart->toString(Qt::ISODate) : QStringLiteral("-"),
                      t.actualSeconds ? QString::number(*t.actualSeconds) : QStringLiteral("-"));
    }
    return s;
}

// A macro, because QVERIFY2 must return from the test function itself and report its line. The
// arguments appear twice and may be evaluated twice, so they must have no side effects.
#define COMPARE_PROGRAMME(actual, expected)                                                                 \
    QVERIFY2((actual) == (expected),                                                                      \
             qPrintable(QStringLiteral("\nread:\n%1expected:\n%2").arg(dump(actual), dump(expected))))

} // namespace

void TestProgrammeCsv::readsWhatSpreadsheetsWrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Programme>("expected");

    const QString japanese = QString::fromUtf8(TwoTalksJapanese);
    QTest::newRow("UTF-8 with a byte-order mark, CR LF") << withBom(japanese.toUtf8()) << twoTalks();
    QTest::newRow("UTF-8 without a byte-order mark, LF")
        << japanese.toUtf8().replace("\r\n", "\n") << twoTalks();
    QTest::newRow("CR alone ends a line") << japanese.toUtf8().replace("\r\n", "\r") << twoTalks();
    QTest::newRow("Shift-JIS (code page 932), CR LF") << cp932(japanese) << twoTalks();
    {
        // 81 60 is "～" in code page 932 as Windows has it (U+FF5E), not the
        // wave dash of plain Shift-JIS.
        Programme p = twoTalks();
        p.talks[0].title = QStringLiteral("第1報～第2報");
        // The literal is broken before the digits 1 and 2 because a hex escape swallows every hex
        // digit that follows it.
        QTest::newRow("Shift-JIS: 81 60 is the full-width tilde")
            << cp932(QStringLiteral("題目,口演\r\n")) + "\x91\xE6" "1\x95\xF1\x81\x60\x91\xE6" "2\x95\xF1,12\r\n"
            << programmeOf({talk(QString(), p.talks[0].title, {}, 12, 0)});
    }
    // The mark says little-endian, and utf16() gives the machine's own order, so the two agree on
    // a little-endian machine. Each code unit is two bytes, hence the size times two.
    QTest::newRow("UTF-16 with a byte-order mark, tab separated (a spreadsheet's Unicode text)")
        << QByteArray("\xFF\xFE")
               + QByteArray(reinterpret_cast<const char *>(QString(japanese).replace(u',', u'\t').utf16()),
                            japanese.size() * 2)
        << twoTalks();
    // replace() changes the string in place, so it works on a copy and leaves japanese for the
    // rows after it.
    QTest::newRow("semicolon separated") << QString(japanese).replace(u',', u';').toUtf8() << twoTalks();
    QTest::newRow("a separator named on a first line \"sep=\"")
        << "sep=|\r\n" + QString(japanese).replace(u',', u'|').toUtf8() << twoTalks();

    // Columns are found by name, not by place. The comma between the speakers is inside quotes, so
    // it separates names and not fields.
    QTest::newRow("English names in another order, any letter case, unknown columns ignored")
        << utf8("TITLE,Room?,speaker,Discussion,talk,No.,Start,Affiliation,Notes\n"
                "音声の頑健性評価,,\"高橋 美咲, 佐藤 健一\",3,12,B-2-01,13:00,東都大学,\n"
                "方言コーパスの構築,x,中村 大輔,5,25,B-2-02,13:15,北陸工業大学,要プロジェクター\n")
        << twoTalks();
    QTest::newRow("other Japanese names: タイトル, 講演者, 講演, 質疑, units in brackets")
        << utf8("番号,開始時刻,タイトル,講演者,所属,講演時間（分）,質疑（分）\n"
                "B-2-01,13:00,音声の頑健性評価,高橋 美咲・佐藤 健一,東都大学,12,3\n"
                "B-2-02,13:15,方言コーパスの構築,中村 大輔,北陸工業大学,25,5\n")
        << twoTalks();
    QTest::newRow("full-width names and digits, 15分 and １３：０５ in cells")
        << utf8("Ｎｏ．,ＳＴＡＲＴ,題目,発表者,所属,口演,討論\n"
                "B-2-01,１３：００,音声の頑健性評価,高橋 美咲、佐藤 健一,東都大学,１２分,３ 分\n"
                "B-2-02,13時15分,方言コーパスの構築,中村 大輔,北陸工業大学,25min,５\n")
        << twoTalks();
    // Only the time of day is kept: 2026/03/09 13:30 becomes 13:30.
    QTest::newRow("times as a spreadsheet may give them: seconds, PM, a date before")
        << utf8("題目,開始,口演\n"
                "a,13:00:00,12\n"
                "b,1:15 PM,12\n"
                "c,2026/03/09 13:30,12\n")
        << programmeOf({talk(QString(), QStringLiteral("a"), {}, 12, 0, QTime(13, 0)),
                        talk(QString(), QStringLiteral("b"), {}, 12, 0, QTime(13, 15)),
                        talk(QString(), QStringLiteral("c"), {}, 12, 0, QTime(13, 30))});

    // Every line break inside quotes is read as a single LF, so the CR LF after 第一行 is a plain
    // newline in the expected title.
    QTest::newRow("quoted fields: commas, doubled quotes, line breaks (CR LF and LF) inside")
        << utf8("題目,発表者,口演,討論\r\n"
                "\"A, B, and C: \"\"quoted\"\"\",山田 太郎,12,3\r\n"
                "\"第一行\r\n第二行\n第三行\",\"佐藤 花子\",\"12\",3\r\n")
        << programmeOf({talk(QString(), QStringLiteral("A, B, and C: \"quoted\""), {QStringLiteral("山田 太郎")}, 12, 3),
                        talk(QString(), QStringLiteral("第一行\n第二行\n第三行"), {QStringLiteral("佐藤 花子")}, 12, 3)});
    QTest::newRow("the presenter's column is read before the authors' whichever comes first")
        << utf8("題目,著者,発表者,口演\na,\"山田 太郎, 佐藤 花子\",佐藤 花子,12\n")
        << programmeOf({talk(QString(), QStringLiteral("a"), {QStringLiteral("佐藤 花子")}, 12, 0)});
    QTest::newRow("only the title and the talk minutes: no discussion, no speaker, no start")
        << utf8("題目,口演\n講演 1,12\n講演 2,25\n")
        << programmeOf({talk(QString(), QStringLiteral("講演 1"), {}, 12, 0), talk(QString(), QStringLiteral("講演 2"), {}, 25, 0)});
    // The second talk has four fields for six columns and the missing ones count as empty; in the
    // third, the fields past the header are dropped.
    QTest::newRow("empty optional cells; a row with fewer and one with more fields than the header")
        << utf8("番号,題目,発表者,口演,討論,開始\n,講演 1,,12,,\n,講演 2,,12\nX,講演 3,,12,3,,余分,余分\n")
        << programmeOf({talk(QString(), QStringLiteral("講演 1"), {}, 12, 0), talk(QString(), QStringLiteral("講演 2"), {}, 12, 0),
                        talk(QStringLiteral("X"), QStringLiteral("講演 3"), {}, 12, 3)});
    // The blanks around 講演 2 are full-width ones, which have to be trimmed like the ordinary kind.
    QTest::newRow("blank lines and lines of empty fields are skipped, blanks around cells trimmed")
        << utf8("\n\n題目 , 口演\n\n ,\n  講演 1 ,  12 \n,,,\n　講演 2　,12\n\n")
        << programmeOf({talk(QString(), QStringLiteral("講演 1"), {}, 12, 0), talk(QString(), QStringLiteral("講演 2"), {}, 12, 0)});
    // Above the header a line is a name and a value, in two cells or in one cell with a full-width
    // colon. There 開始 is the session's start and not a talk's; names the reader does not know,
    // such as 座長, are passed over.
    QTest::newRow("a title row and the session's lines above the header")
        << utf8("第52回 全国大会 プログラム,,,\n"
                "セッション,一般セッション B-2,,\n"
                "会場：B 会場\n"
                "開始,13:00\n"
                "座長,鈴木 一郎\n"
                "\n"
                "題目,口演,討論\n講演 1,12,3\n")
        << programmeOf({talk(QString(), QStringLiteral("講演 1"), {}, 12, 3)}, QStringLiteral("一般セッション B-2"),
                       QStringLiteral("B 会場"), QTime(13, 0));
    // In the last row the line break separates the names, so the comma after 佐藤 花子 stays in her
    // entry; the mark before her name is removed and moves her to the front. In the third row ・
    // joins the katakana name but splits the two kanji names.
    QTest::newRow("speakers: separators, the one marked ○ first, ・ splits kanji names only")
        << utf8("題目,発表者,口演\n"
                "a,山田 太郎；佐藤 花子 / 鈴木 一郎,12\n"
                "b,\"山田 太郎, ○佐藤 花子\",12\n"
                "c,ジョン・スミス・ブラウン、加藤 翔太・吉田 亮,12\n"
                "d,\"山田 太郎\n＊佐藤 花子, 東都大学\",12\n")
        << programmeOf({talk(QString(), QStringLiteral("a"), {QStringLiteral("山田 太郎"), QStringLiteral("佐藤 花子"), QStringLiteral("鈴木 一郎")}, 12, 0),
                        talk(QString(), QStringLiteral("b"), {QStringLiteral("佐藤 花子"), QStringLiteral("山田 太郎")}, 12, 0),
                        talk(QString(), QStringLiteral("c"), {QStringLiteral("ジョン・スミス・ブラウン"), QStringLiteral("加藤 翔太"), QStringLiteral("吉田 亮")}, 12, 0),
                        talk(QString(), QStringLiteral("d"), {QStringLiteral("佐藤 花子, 東都大学"), QStringLiteral("山田 太郎")}, 12, 0)});
    {
        Talk held = talk(QString(), QStringLiteral("講演 1"), {}, 12, 3);
        held.actualStart = QDateTime(QDate(2026, 3, 9), QTime(13, 2, 5));
        held.actualSeconds = 845;
        Talk noShow = talk(QString(), QStringLiteral("講演 2"), {}, 12, 3);
        noShow.cancelled = true;
        Talk edited = held;
        edited.title = QStringLiteral("講演 3");
        edited.actualStart = QDateTime(QDate(2026, 3, 9), QTime(13, 30));
        // An empty cell means not recorded, which must stay different from zero seconds.
        edited.actualSeconds = std::nullopt;
        QTest::newRow("state and what was held, also as a spreadsheet rewrites the date")
            << utf8("題目,口演,討論,状態,実際の開始,実際の時間（秒）\n"
                    "講演 1,12,3,,2026-03-09 13:02:05,845\n"
                    "講演 2,12,3,取消,,\n"
                    "講演 3,12,3,,2026/3/9 13:30,\n")
            << programmeOf({held, noShow, edited});
    }
    // Reading is wider than the minute box, so that odd values can be shown and corrected. It has
    // an end, though: the error rows below refuse 1441.
    QTest::newRow("minutes beyond what the minute box takes are read as they are, to be marked")
        << utf8("題目,口演,討論\n長い講演,600,0\n負の講演,-5,0\n")
        << programmeOf({talk(QString(), QStringLiteral("長い講演"), {}, 600, 0), talk(QString(), QStringLiteral("負の講演"), {}, -5, 0)});
}

void TestProgrammeCsv::readsWhatSpreadsheetsWrite()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Programme, expected);
    const ProgrammeRead read = readProgrammeCsv(bytes);
    QVERIFY2(read.ok(), qPrintable(read.error));
    COMPARE_PROGRAMME(read.programme, expected);
}

void TestProgrammeCsv::badInputNamesItsLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line"); // 0: the message names no line
    QTest::addColumn<QString>("cause");

    QTest::newRow("talk minutes not a number") << utf8("題目,口演\n講演 1,12\n講演 2,十二\n") << 3 << "口演時間「十二」";
    // Without a limit the message would carry all 100000 characters. It quotes 30 of them and an
    // ellipsis.
    QTest::newRow("a runaway cell is quoted cut short")
        << "題目,口演\n講演 1,\"" + QByteArray(100000, 'x') + "\n\"\n" << 2 << QString(QString(30, u'x') + u'…' + u'」');
    QTest::newRow("talk minutes with a fraction") << utf8("題目,口演\n講演 1,12.5\n") << 2 << "分の数";
    QTest::newRow("talk minutes empty: never guessed") << utf8("題目,口演,討論\n講演 1,,3\n") << 2 << "口演時間が空";
    QTest::newRow("discussion minutes not a number") << utf8("題目,口演,討論\n講演 1,12,三\n") << 2 << "討論時間「三」";
    QTest::newRow("minutes beyond a day") << utf8("題目,口演\n講演 1,1441\n") << 2 << "1 日";
    // Too large for an int as well; it must get the same message as 1441 and neither wrap round
    // nor pass for text.
    QTest::newRow("minutes too large for any number") << utf8("題目,口演\n講演 1,99999999999999\n") << 2 << "1 日";
    QTest::newRow("title empty") << utf8("題目,発表者,口演\n講演 1,,12\n,山田 太郎,12\n") << 3 << "題目が空";
    QTest::newRow("start not a time of day") << utf8("題目,開始,口演\n講演 1,25:00,12\n") << 2 << "開始「25:00」";
    QTest::newRow("state that is not 取消") << utf8("題目,口演,状態\n講演 1,12,済み\n") << 2 << "状態「済み」";
    QTest::newRow("actual start that is not a date and time") << utf8("題目,口演,実際の開始\n講演 1,12,13:05\n") << 2 << "実際の開始";
    QTest::newRow("session start above the header not a time") << utf8("開始,午後\n題目,口演\n講演 1,12\n") << 1 << "セッションの開始";
    QTest::newRow("lines are counted as an editor shows them, line breaks in quotes included")
        << utf8("題目,口演\r\n\"一行目\r\n二行目\r\n三行目\",12\r\n講演 2,x\r\n") << 5 << "口演時間「x」";
    QTest::newRow("a quote never closed names the line where it opened")
        << utf8("題目,口演\n講演 1,12\n\"講演 2,12\n講演 3,12\n") << 3 << "閉じられない";
    QTest::newRow("text after a closing quote") << utf8("題目,口演\n\"講演\" 1,12\n") << 2 << "閉じた欄のあと";
    QTest::newRow("no header line at all") << utf8("講演 1,12\n講演 2,12\n") << 0 << "見出しの行が見つかりません";
    QTest::newRow("a header without the title column names its line")
        << utf8("プログラム\n番号,発表者,口演\nA,山田,12\n") << 2 << "題目の列";
    QTest::newRow("a header without the talk minutes column names its line") << utf8("題目,発表者\n講演 1,山田\n") << 1 << "口演時間の列";
    QTest::newRow("a column named twice") << utf8("題目,口演,講演時間\n講演 1,12,12\n") << 1 << "「口演」の列が二つ";
    QTest::newRow("a header and no talk") << utf8("題目,口演\n\n,\n") << 1 << "講演が一つもありません";
    QTest::newRow("empty file") << QByteArray() << 0 << "空です";
    QTest::newRow("only a byte-order mark and blanks") << withBom(" \r\n\r\n") << 0 << "空です";
    QTest::newRow("bytes that are neither UTF-8 nor code page 932 name their line")
        << utf8("題目,口演\n講演 1,12\n講演 \x81\x20 2,12\n") << 3 << "文字コード";
    // The mark promises UTF-8, so the reader must not fall back to code page 932 here, though
    // these bytes would be valid in it.
    QTest::newRow("a byte-order mark and bytes that are not UTF-8")
        << withBom(cp932(QStringLiteral("題目,口演\r\n講演,12\r\n"))) << 1 << "UTF-8 の印";
    const char nul[] = "題目,口演\n講演\0 1,12\n";
    // The length is given because the text runs on after the NUL; the 1 takes off the literal's
    // own terminator.
    const QByteArray withNul(nul, sizeof nul - 1);
    QTest::newRow("a NUL character") << withNul << 0 << "NUL";
}

void TestProgrammeCsv::badInputNamesItsLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, cause);
    const ProgrammeRead read = readProgrammeCsv(bytes);
    QVERIFY(!read.ok());
    QVERIFY2(read.error.contains(cause), qPrintable(read.error));
    if (line > 0)
        QVERIFY2(read.error.startsWith(QStringLiteral("%1 行目：").arg(line)), qPrintable(read.error));
    else
        QVERIFY2(!read.error.contains(QStringLiteral("行目")), qPrintable(read.error));
    // Nothing of a file with an error is taken.
    COMPARE_PROGRAMME(read.programme, Programme());
}

// Each row holds something that a careless writer would lose or that the reader would take apart
// again.
void TestProgrammeCsv::writtenFileReadsBackTheSame_data()
{
    QTest::addColumn<Programme>("programme");

    Programme all = programmeOf({}, QStringLiteral("一般セッション B-2「音声と言語」"), QStringLiteral("B 会場, 2 階"),
                                QTime(13, 0));
    Talk first = talk(QStringLiteral("B-2-01"), QStringLiteral("Transformer, Conformer, \"RNN-T\" の比較"),
                      {QStringLiteral("高橋 美咲"), QStringLiteral("ジョン・スミス")}, 12, 3, QTime(13, 0),
                      QStringLiteral("東都大学, 音声研究センター"));
    first.actualStart = QDateTime(QDate(2026, 3, 9), QTime(13, 1, 7));
    first.actualSeconds = 901;
    Talk second = talk(QStringLiteral("B-2-02"), QStringLiteral("【招待講演】音声言語処理の三十年：\nこれまでとこれから"),
                       {QStringLiteral("伊藤 正和")}, 25, 5);
    // The start has seconds, so writing hours and minutes alone would fail this row.
    Talk third = talk(QString(), QStringLiteral("欠席の講演"), {}, 12, 3, QTime(13, 52, 30));
    third.cancelled = true;
    all.talks = {first, second, third};
    QTest::newRow("every field: session lines, state, what was held, commas, quotes, a line break") << all;

    // Zero minutes must be written as 0: an empty talk minutes cell is an error to the reader.
    QTest::newRow("no session lines, only what the reader requires")
        << programmeOf({talk(QString(), QStringLiteral("講演"), {}, 0, 0)});
    // The writer puts an apostrophe before such texts and the reader takes it off. Texts that
    // begin with an apostrophe of their own are here because that one must not be taken for the
    // mark.
    QTest::newRow("texts a spreadsheet would take for formulas")
        << programmeOf({talk(QStringLiteral("-1"), QStringLiteral("=1+1 と @名前"), {QStringLiteral("+山田")}, 12, 3,
                             std::nullopt, QStringLiteral("=HYPERLINK(\"x\")")),
                        talk(QStringLiteral("'"), QStringLiteral("'=すでに印のある式"), {QStringLiteral("''@山田")}, 12, 3)},
                       QStringLiteral("@セッション"), QStringLiteral("-"));
    // Read as plain cells, "Doe, Jane" and 山田・佐藤 would each become two speakers, so the written
    // form has to keep such names whole.
    QTest::newRow("speakers whose names hold the marks names are split at")
        << programmeOf({talk(QString(), QStringLiteral("a"), {QStringLiteral("Doe, Jane")}, 12, 3),
                        talk(QString(), QStringLiteral("b"), {QStringLiteral("Doe, Jane"), QStringLiteral("山田・佐藤")}, 12, 3),
                        talk(QString(), QStringLiteral("c"), {QStringLiteral("A/B 研究会")}, 12, 3)});
    QTest::newRow("minutes outside the minute box's limits stay as they are")
        << programmeOf({talk(QString(), QStringLiteral("a"), {}, 600, -3)});
}

void TestProgrammeCsv::writtenFileReadsBackTheSame()
{
    QFETCH(Programme, programme);
    const QByteArray bytes = writeProgrammeCsv(programme);
    const ProgrammeRead read = readProgrammeCsv(bytes);
    QVERIFY2(read.ok(), qPrintable(read.error + QStringLiteral("\n") + QString::fromUtf8(bytes)));
    COMPARE_PROGRAMME(read.programme, programme);
}

// Fixes the exact bytes, which a round trip cannot: reader and writer could agree on a form that
// spreadsheets do not open well. Only the session line stands above the header, as room and start
// are unset. The first title gets an apostrophe, and the second is quoted for its line break,
// which stays LF while the records end in CR LF.
void TestProgrammeCsv::writtenFileIsWhatSpreadsheetsOpen()
{
    Talk formula = talk(QStringLiteral("B-1"), QStringLiteral("=SUM(A1:A9)"), {QStringLiteral("山田 太郎")}, 12, 3);
    Talk lines = talk(QStringLiteral("B-2"), QStringLiteral("一行目\n二行目"), {}, 25, 5, QTime(13, 15));
    const QByteArray bytes = writeProgrammeCsv(programmeOf({formula, lines}, QStringLiteral("セッション A")));
    const QByteArray expected = withBom("セッション,セッション A\r\n"
                                        "番号,開始,題目,発表者,所属,口演（分）,討論（分）,状態,実際の開始,実際の時間（秒）\r\n"
                                        "B-1,,'=SUM(A1:A9),山田 太郎,,12,3,,,\r\n"
                                        "B-2,13:15,\"一行目\n二行目\",,,25,5,,,\r\n");
    QCOMPARE(bytes, expected);
}

// Holds the sample file to what it is meant to show: six complete talks, a title with a comma, and
// a longer talk whose title has a line break.
void TestProgrammeCsv::sampleFileIsASession()
{
    QFile file(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin-programme-sample.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const ProgrammeRead read = readProgrammeCsv(bytes);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const Programme &p = read.programme;
    QCOMPARE(p.talks.size(), 6);
    QVERIFY(!p.session.isEmpty() && !p.room.isEmpty());
    QCOMPARE(p.plannedStart, std::optional<QTime>(QTime(13, 0)));
    // Found by its 25 and 5 minutes, so the talks can change places in the sample without breaking
    // the test.
    const auto invited = std::find_if(p.talks.begin(), p.talks.end(), [](const Talk &t) {
        return t.talkMinutes == 25 && t.discussionMinutes == 5;
    });
    QVERIFY(invited != p.talks.end());
    QVERIFY(invited->title.contains(u'\n'));
    QVERIFY(std::any_of(p.talks.begin(), p.talks.end(), [](const Talk &t) { return t.title.contains(u','); }));
    QVERIFY(std::all_of(p.talks.begin(), p.talks.end(), [](const Talk &t) {
        return !t.code.isEmpty() && !t.speakers.isEmpty() && t.plannedStart && canTake(t);
    }));
    QCOMPARE(p.talks[0].presenter(), QStringLiteral("高橋 美咲"));
    // The sample must also survive being saved and opened again, with nothing in it that the
    // writer cannot express.
    COMPARE_PROGRAMME(readProgrammeCsv(writeProgrammeCsv(p)).programme, p);
}

QTEST_GUILESS_MAIN(TestProgrammeCsv)
#include "tst_programmecsv.moc"
