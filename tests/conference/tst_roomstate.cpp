/*
 * Checks the JSON messages for a room's state and for notices sent to it by writing them with the
 * real builders, reading them back with the real parsers and comparing the results. Valid states
 * must survive the trip, damaged payloads must be refused, and texts must come out cleaned and
 * cut. Most rows start from one valid running state, and the bad ones then change a single thing,
 * so that a refusal points at that thing. Qt Test pairs each function with the one of the same
 * name ending in _data, and runs it once per row.
 */
#include "roomstate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Lets RoomState travel in a QVariant, which QTest::addColumn and QFETCH need for the "state"
// column of roundTrip.
Q_DECLARE_METATYPE(RoomState)
Q_DECLARE_METATYPE(RoomNotice)

namespace {

// The baseline of the tests. It must stay a state the parser accepts: if a field here became
// invalid, every row built by withField would be refused for that field and would no longer test
// its own.
RoomState runningState()
{
    RoomState s;
    s.room = QStringLiteral("B会場");
    s.clock = QStringLiteral("12:34");
    s.colour = Yellow;
    s.banners = {false, true, false};
    s.run = RunState::Running;
    s.current = {QStringLiteral("B-2-03"), QStringLiteral("山田 花子"), QStringLiteral("深層学習による議事録要約")};
    s.next = {QStringLiteral("B-2-04"), QStringLiteral("佐藤 一郎"), QStringLiteral("次の発表")};
    s.behindMinutes = 6;
    s.seq = 42;
    // Larger than 32 bits can hold, so a time narrowed to an int on the way would show up in
    // roundTrip.
    s.sentAtMs = 1798000000123;
    return s;
}

// A valid state with one field replaced (or removed, for an undefined value).
QByteArray withField(const QString &key, const QJsonValue &value)
{
    // Edits the JSON rather than the RoomState, since wrong types, missing keys and unknown
    // versions cannot be expressed in the struct.
    QJsonObject o = QJsonDocument::fromJson(roomStateMessage(runningState())).object();
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Counts copies, not characters: the result has n * s.size() UTF-16 units, so a five-unit string
// repeated 200 times gives 1000. An n of zero or less gives an empty string.
QString repeated(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

class TestRoomState : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void willIsOfflineAndNothingElse();
    void hostile_data();
    void hostile();
    void textsAreCleanedAndCut_data();
    void textsAreCleanedAndCut();
    void largestStateFitsItsLimit();
    void notices_data();
    void notices();
};

void TestRoomState::roundTrip_data()
{
    QTest::addColumn<RoomState>("state");
    const RoomState full = runningState();
    QTest::newRow("running with talks and delay") << full;

    // Sets just the room and the clock; all else keeps its default, so this row covers a state
    // without talks or a known delay.
    RoomState ready;
    ready.room = QStringLiteral("A会場");
    ready.clock = QStringLiteral("00:00");
    QTest::newRow("ready, no programme, delay unknown") << ready;

    // The clock's minutes may pass two digits and the delay may be negative, so neither may be
    // read as a fixed-width or unsigned value.
    RoomState over = full;
    over.clock = QStringLiteral("123:05");
    over.colour = Red;
    over.banners = {false, false, true};
    over.run = RunState::Paused;
    over.behindMinutes = -3;
    over.next = {};
    QTest::newRow("paused past the end, ahead of plan, no next") << over;

    RoomState onPlan = full;
    onPlan.behindMinutes = 0;
    onPlan.colour = Green;
    onPlan.banners = {true, true, true};
    QTest::newRow("on plan, every banner") << onPlan;

    RoomState markup = full;
    markup.room = QStringLiteral("<b>C</b>会場 & \"D\"");
    markup.current.title = QStringLiteral("<script>alert(1)</script> \\ 𠮷野家");
    QTest::newRow("markup, quotes and a surrogate pair stay text") << markup;

    // An empty clock is valid, unlike a missing or malformed one, which hostile_data expects to be
    // refused.
    RoomState noClockYet = ready;
    noClockYet.clock.clear();
    QTest::newRow("no clock shown yet") << noClockYet;
}

void TestRoomState::roundTrip()
{
    QFETCH(RoomState, state);
    const QByteArray bytes = roomStateMessage(state);
    // The message has to stay on one line, so the builder must write compact JSON and escape any
    // newline.
    QVERIFY(!bytes.contains('\n'));
    const StateParse parsed = parseRoomState(bytes);
    QVERIFY2(parsed.state, qPrintable(parsed.why));
    QVERIFY(parsed.why.isEmpty());
    QVERIFY(*parsed.state == state);
    // Compared by name as well, so the check does not depend on whether operator== covers these
    // two, and a failure prints both values.
    QCOMPARE(parsed.state->seq, state.seq);
    QCOMPARE(parsed.state->sentAtMs, state.sentAtMs);
}

void TestRoomState::willIsOfflineAndNothingElse()
{
    const QByteArray will = roomWillMessage(QStringLiteral("B会場"));
    // Compared as objects, so the order of keys does not matter, but an extra or missing key
    // fails.
    QCOMPARE(QJsonDocument::fromJson(will).object(),
             (QJsonObject{{"v", 1}, {"room", QStringLiteral("B会場")}, {"online", false}}));
    const StateParse parsed = parseRoomState(will);
    QVERIFY(parsed.state);
    QVERIFY(!parsed.state->online);
    QCOMPARE(parsed.state->room, QStringLiteral("B会場"));
    QVERIFY(parsed.state->clock.isEmpty());
    QVERIFY(parsed.state->current.isEmpty());
    // An offline state says only that.
    RoomState offline = runningState();
    // Starts from a state with all its fields filled in, so equality with the will shows that the
    // builder leaves out everything but version, room and online. Both use the same room name, as
    // the bytes are compared.
    offline.online = false;
    QCOMPARE(roomStateMessage(offline), will);
}

void TestRoomState::hostile_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray valid = roomStateMessage(runningState());

    QTest::newRow("empty") << QByteArray();
    // Trailing spaces are legal JSON, so the size is the one thing wrong here: the padding of Max
    // - size + 1 brings the payload to exactly Max + 1 bytes.
    QTest::newRow("one byte over the limit") << (valid + QByteArray(MaxStatePayloadBytes - valid.size() + 1, ' '));
    QTest::newRow("huge") << QByteArray(1 << 20, 'x');
    QTest::newRow("truncated") << valid.left(valid.size() / 2);
    QTest::newRow("not JSON") << QByteArray("clock=12:34");
    QTest::newRow("array") << QByteArray("[{\"v\":1,\"online\":false}]");
    QTest::newRow("string") << QByteArray("\"v\"");
    QTest::newRow("deep nesting") << (QByteArray("{\"v\":1,\"x\":") + QByteArray(2000, '[') + QByteArray(2000, ']') + "}");
    // The explicit length keeps what follows the NUL: 22 bytes of JSON, the NUL, "xx" and the
    // literal's own terminator make 26. Without it QByteArray would stop at the first NUL and hold
    // plain JSON.
    QTest::newRow("NUL inside") << QByteArray("{\"v\":1,\"online\":false}\0xx", 26);
    QTest::newRow("no version") << withField("v", QJsonValue::Undefined);
    QTest::newRow("version 2") << withField("v", 2);
    QTest::newRow("version as text") << withField("v", "1");
    // Fails if the version is truncated to an integer before it is compared, as 1.5 would then
    // pass for 1.
    QTest::newRow("version 1.5") << withField("v", 1.5);
    QTest::newRow("online missing") << withField("online", QJsonValue::Undefined);
    QTest::newRow("online as text") << withField("online", "false");
    QTest::newRow("room as number") << withField("room", 7);
    QTest::newRow("clock missing") << withField("clock", QJsonValue::Undefined);
    QTest::newRow("clock as number") << withField("clock", 754);
    QTest::newRow("clock with a sign") << withField("clock", "-01:00");
    QTest::newRow("clock seconds 60") << withField("clock", "12:60");
    QTest::newRow("clock one digit of minutes") << withField("clock", "1:00");
    // These count as digits in Unicode, so a check with QChar::isDigit would let them through; the
    // clock takes ASCII digits only.
    QTest::newRow("clock full-width digits") << withField("clock", QStringLiteral("１２:３４"));
    QTest::newRow("clock with markup") << withField("clock", "<b>12:34</b>");
    QTest::newRow("clock too many digits") << withField("clock", "123456:00");
    QTest::newRow("colour not the clock's") << withField("colour", "#000000");
    QTest::newRow("colour as number") << withField("colour", 65280);
    QTest::newRow("colour as CSS injection") << withField("colour", "red;background:url(x)");
    QTest::newRow("banners missing") << withField("banners", QJsonValue::Undefined);
    // All three keys are present and just one has the wrong type, so each banner's type has to be
    // checked, with no conversion from 1 to true.
    QTest::newRow("banner as number") << withField("banners", QJsonObject{{"talk", 1}, {"discussion", false}, {"over", false}});
    QTest::newRow("banners as array") << withField("banners", QJsonArray{true, false, false});
    QTest::newRow("run unknown") << withField("run", "stopped");
    QTest::newRow("current as text") << withField("current", "B-2-03");
    QTest::newRow("current title as array") << withField("current", QJsonObject{{"title", QJsonArray{"a"}}});
    QTest::newRow("behind as text") << withField("behind", "6");
    QTest::newRow("behind fractional") << withField("behind", 2.5);
    // A day has 1440 minutes.
    QTest::newRow("behind beyond a day") << withField("behind", 100000);
    QTest::newRow("seq negative") << withField("seq", -1);
    QTest::newRow("seq as text") << withField("seq", "42");
    QTest::newRow("sentAt as object") << withField("sentAt", QJsonObject{});
}

// The counterpart of roundTrip: a refused payload gives no state but always a reason, while an
// accepted one gives a state and an empty reason.
void TestRoomState::hostile()
{
    QFETCH(QByteArray, payload);
    const StateParse parsed = parseRoomState(payload);
    QVERIFY(!parsed.state);
    QVERIFY(!parsed.why.isEmpty());
}

void TestRoomState::textsAreCleanedAndCut_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("room");

    // Puts the raw text in after roomStateMessage has run. Passed through the builder it would
    // already be cleaned, and the parser's own cleaning would go untested.
    auto withTitle = [](const QString &title, const QString &room = QStringLiteral("B会場")) {
        QJsonObject o = QJsonDocument::fromJson(roomStateMessage(runningState())).object();
        o.insert("room", room);
        o.insert("current", QJsonObject{{"code", "B-2-03"}, {"presenter", "山田 花子"}, {"title", title}});
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    QTest::newRow("controls, newline, tab, DEL and C1 dropped")
        << withTitle(QStringLiteral("a\u0001b\nc\td\u007fe\u0085f\u001bg")) << "abcdefg" << "B会場";
    QTest::newRow("line and paragraph separators dropped")
        << withTitle(QStringLiteral("一\u2028二\u2029三")) << "一二三" << "B会場";
    // The ordinary space between the two marked runs is kept; only the invisible direction
    // characters go.
    QTest::newRow("bidi overrides, isolates and marks dropped")
        << withTitle(QStringLiteral("\u202Egnp.exe\u202C \u2066x\u2069\u200F\u061C"))
        << "gnp.exe x" << "B会場";
    QTest::newRow("markup kept as text") << withTitle(QStringLiteral("<img src=x onerror=alert(1)>"))
                                         << "<img src=x onerror=alert(1)>" << "B会場";
    QTest::newRow("cut to the limit") << withTitle(repeated(QStringLiteral("長"), 500)) << repeated("長", MaxStateText)
                                      << "B会場";
    // The first pair would take units MaxStateText and MaxStateText + 1, across the limit. It is
    // dropped whole, which leaves the text one unit short of the limit.
    QTest::newRow("cut never halves a pair")
        << withTitle(repeated(QStringLiteral("a"), MaxStateText - 1) + QStringLiteral("𠮷𠮷"))
        << repeated("a", MaxStateText - 1) << "B会場";
    QTest::newRow("lone surrogate dropped") << withTitle(QString(QChar(0xD800)) + "x") << "x" << "B会場";
    QTest::newRow("room name cleaned too") << withTitle("t", QStringLiteral("B\u202E会場\n")) << "t" << "B会場";
    // Removes the closing brace, appends the extra fields and closes the object again, so the
    // payload remains well-formed.
    QTest::newRow("unknown fields ignored")
        << QByteArray(withTitle("t").chopped(1) + ",\"extra\":{\"deep\":[1,2,3]},\"__proto__\":null}") << "t"
        << "B会場";
}

void TestRoomState::textsAreCleanedAndCut()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, title);
    QFETCH(QString, room);
    const StateParse parsed = parseRoomState(payload);
    QVERIFY2(parsed.state, qPrintable(parsed.why));
    QCOMPARE(parsed.state->current.title, title);
    QCOMPARE(parsed.state->room, room);
    QCOMPARE(parsed.state->current.code, QStringLiteral("B-2-03"));
}

void TestRoomState::largestStateFitsItsLimit()
{
    // The sender cleans and cuts as the reader does, so a room with the
    // longest texts (and characters that JSON escapes) is still read.
    RoomState s = runningState();
    // Five UTF-16 units a copy, 1000 in all. Cleaning drops U+0001 and leaves 800, still to be
    // cut; the quote and the backslash each double in JSON.
    const QString wide = repeated(QStringLiteral("\"\\𠮷\u0001"), 200);
    s.room = s.current.code = s.current.presenter = s.current.title = wide;
    s.next = s.current;
    s.clock = QStringLiteral("32767:59");
    // 2^53, up to which a double, the usual carrier of JSON numbers, holds every integer exactly.
    s.seq = 9007199254740992ull;
    const QByteArray bytes = roomStateMessage(s);
    QVERIFY2(bytes.size() <= MaxStatePayloadBytes, qPrintable(QString::number(bytes.size())));
    const StateParse parsed = parseRoomState(bytes);
    QVERIFY2(parsed.state, qPrintable(parsed.why));
    // An exact length shows that cleaning comes before the cut; the other way round the dropped
    // U+0001 would leave the text shorter. It also relies on the limit not falling inside a pair:
    // each cleaned group has four units, so a limit of 4k + 3 would give one unit less.
    QCOMPARE(parsed.state->current.title.size(), MaxStateText);
    QVERIFY(!parsed.state->current.title.contains(QChar(1)));
}

void TestRoomState::notices_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");

    RoomNotice n{QStringLiteral("休憩を 5 分短くしてください"), QStringLiteral("本部"), 7, 1798000000000};
    QTest::newRow("round trip") << roomNoticeMessage(n) << true << n.text;
    RoomNotice hostile{QStringLiteral("<b>至急</b>\n\u202E") + repeated("長", 300), repeated("本", 100), 8, 0};
    // The newline and the override vanish, and "<b>至急</b>" takes 3 + 2 + 4 = 9 units, which leaves
    // MaxNoticeLength - 9 for the repeated character.
    QTest::newRow("markup kept, controls dropped, cut") << roomNoticeMessage(hostile) << true
                                                        << ("<b>至急</b>" + repeated("長", MaxNoticeLength - 9));
    QTest::newRow("too large") << QByteArray(MaxNoticePayloadBytes + 1, ' ') << false << QString();
    QTest::newRow("not JSON") << QByteArray("{\"v\":1,") << false << QString();
    QTest::newRow("array") << QByteArray("[1]") << false << QString();
    QTest::newRow("no version") << QByteArray("{\"text\":\"a\",\"serial\":1}") << false << QString();
    QTest::newRow("text missing") << QByteArray("{\"v\":1,\"serial\":1}") << false << QString();
    QTest::newRow("text as number") << QByteArray("{\"v\":1,\"text\":5,\"serial\":1}") << false << QString();
    // The doubled backslashes make these JSON escapes, so the controls appear only once the text
    // is decoded. A single space is left, and a blank text counts as none.
    QTest::newRow("text only controls") << QByteArray("{\"v\":1,\"text\":\"\\n\\u202e \",\"serial\":1}") << false
                                        << QString();
    QTest::newRow("serial missing") << QByteArray("{\"v\":1,\"text\":\"a\"}") << false << QString();
    QTest::newRow("serial negative") << QByteArray("{\"v\":1,\"text\":\"a\",\"serial\":-2}") << false << QString();
    // The sender may be absent, as in the last row, but a value of the wrong type refuses the
    // whole notice.
    QTest::newRow("from as object") << QByteArray("{\"v\":1,\"text\":\"a\",\"serial\":1,\"from\":{}}") << false
                                    << QString();
    QTest::newRow("unknown fields ignored") << QByteArray("{\"v\":1,\"text\":\"a\",\"serial\":1,\"x\":[[[]]]}") << true
                                            << "a";
}

void TestRoomState::notices()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    const std::optional<RoomNotice> n = parseRoomNotice(payload);
    QCOMPARE(n.has_value(), valid);
    // A refused notice leaves the optional empty, so it must not be dereferenced below.
    if (!valid)
        return;
    QCOMPARE(n->text, text);
    // Matters for the row with a sender of 100 characters, which has to come back cut.
    QVERIFY(n->from.size() <= 32);
}

// Creates no application object; the tests need just strings and JSON, no event loop or display.
QTEST_APPLESS_MAIN(TestRoomState)
#include "tst_roomstate.moc"
