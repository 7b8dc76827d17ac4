/*
 * Turns a room's state and the notices sent to it into JSON payloads, and reads such payloads back
 * without taking their content on trust. Writers and readers share the same text cleaning, length
 * limits and name tables, so a text that was written once comes back unchanged. Reading goes in
 * stages: size, JSON, object, version, then field by field, and the first field that fails refuses
 * the whole payload. A state comes in two shapes: the full one, and the short offline one that
 * also serves as the last will. Apart from the constants nothing is kept between calls.
 */
#include "roomstate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Counted in UTF-16 units, as QString counts, and applied both when a notice is written and when
// it is read.
constexpr int MaxNoticeFrom = 32;
// A delay beyond a day is no session's.
constexpr int MaxBehindMinutes = 24 * 60;
// Integers a JSON number carries exactly.
constexpr double MaxExactInteger = 9007199254740992.0;

// The readers look fields up by these keys, while roomStateMessage() and appendTalk() spell the
// same names out as literals: a key renamed here must be renamed there too. A key no reader looks
// up is ignored.
const QString KeyVersion = QStringLiteral("v");
const QString KeyRoom = QStringLiteral("room");
const QString KeyOnline = QStringLiteral("online");
const QString KeyClock = QStringLiteral("clock");
const QString KeyColour = QStringLiteral("colour");
const QString KeyBanners = QStringLiteral("banners");
const QString KeyRun = QStringLiteral("run");
const QString KeyCurrent = QStringLiteral("current");
const QString KeyNext = QStringLiteral("next");
const QString KeyBehind = QStringLiteral("behind");
const QString KeySeq = QStringLiteral("seq");
const QString KeySentAt = QStringLiteral("sentAt");
const QString KeyText = QStringLiteral("text");
const QString KeyFrom = QStringLiteral("from");
const QString KeySerial = QStringLiteral("serial");

// Characters that would move or hide other text where a view shows it: the
// C0 and C1 controls, line and paragraph separators, and the marks,
// embeddings, overrides and isolates of bidirectional text.
bool isDropped(char16_t c)
{
    // Tab and line feed are below 0x20 and go too, with no space put in their place: "a", line
    // feed, "b" becomes "ab".
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F
        || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// True only when cleanText() would surely return the text as it is. A surrogate makes it false
// even in a proper pair, since pairs are checked only in the slower loop there.
bool isClean(const QString &text, int maxLength)
{
    if (text.size() > maxLength)
        return false;
    for (const QChar c : text)
        if (c.isSurrogate() || isDropped(c.unicode()))
            return false;
    return true;
}

// Cleaning a cleaned text again changes nothing. OverviewModel relies on this: a room's name is
// shown only if it passes through a message unaltered.
QString cleanText(const QString &text, int maxLength)
{
    if (isClean(text, maxLength))
        return text; // the usual case, without a copy
    QString out;
    // The limit applies to what is kept, not to what is read: dropped characters do not count
    // towards it.
    out.reserve(std::min<qsizetype>(text.size(), maxLength));
    for (qsizetype i = 0; i < text.size() && out.size() < maxLength; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // A pair whole, or not at all; a lone half is dropped.
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                // With a limit of 32 and 31 units kept, a pair would make 33, so the text ends at
                // 31. Stopping, rather than skipping the pair, keeps a later character from
                // sliding into its place.
                if (out.size() + 2 > maxLength)
                    break;
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate() || isDropped(c.unicode()))
            continue;
        out += c;
    }
    return out;
}

// #rrggbb, as the browser view writes the same colours.
QString colourName(BgrColour colour)
{
    switch (colour) {
    case Green:
        return QStringLiteral("#00ff00");
    case Yellow:
        return QStringLiteral("#ffff00");
    case Red:
        return QStringLiteral("#ff0000");
    }
    // Two digits for each channel, padded with zero: red 1, green 160, blue 255 gives #01a0ff.
    return QStringLiteral("#%1%2%3")
        .arg(redOf(colour), 2, 16, QLatin1Char('0'))
        .arg(greenOf(colour), 2, 16, QLatin1Char('0'))
        .arg(blueOf(colour), 2, 16, QLatin1Char('0'));
}

// Compares with what colourName() writes, so the two cannot drift apart. The match is exact:
// "#FF0000" is not taken for red.
std::optional<BgrColour> clockColourOf(const QString &name)
{
    for (const BgrColour c : {Green, Yellow, Red})
        if (name == colourName(c))
            return c;
    return std::nullopt;
}

// A run state added to the enum must be added to this list as well, or the reader refuses each
// state that carries it.
std::optional<RunState> runOf(const QString &name)
{
    for (const RunState r : {RunState::Ready, RunState::Running, RunState::Paused})
        if (name == runName(r))
            return r;
    return std::nullopt;
}

// The clock as the window writes it: two or more digits of minutes (as many
// as a 16-bit count of minutes has), a colon and two of seconds; never a sign.
// Empty before the window has shown its first clock.
bool isClockText(const QString &text)
{
    if (text.isEmpty())
        return true; // the window has shown no clock yet
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // "65535:59" has its colon at 5 and 8 characters, the longest form; "5:00" has it at 1 and is
    // refused. Without a colon the index is -1, which fails the same test.
    if (colon < 2 || colon > 5 || text.size() != colon + 3)
        return false;
    // Only the first colon is skipped, so a second one fails as a non-digit.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == colon)
            continue;
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    // The tens of the seconds: "12:59" passes, "12:60" does not. The length test above guarantees
    // that this character exists.
    return text.at(colon + 1) <= QLatin1Char('5');
}

// A JSON string of the text, cleaned and cut as the reader would: what is
// left needs only quotes and backslashes escaped.
void appendText(QByteArray &out, const QString &text)
{
    // Searching byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80
    // or above and never look like a quote or a backslash.
    const QByteArray utf8 = cleanText(text, MaxStateText).toUtf8();
    out += '"';
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '"' && utf8[i] != '\\')
            continue;
        out.append(utf8.constData() + from, i - from);
        out += '\\';
        // The run restarts at the special character itself, not after it, so it goes out with the
        // next piece. For a"b the pieces are a, then the backslash, then "b.
        from = i;
    }
    out.append(utf8.constData() + from, utf8.size() - from);
    out += '"';
}

// The null written for an empty talk is what readTalk() turns back into an empty one.
void appendTalk(QByteArray &out, const RoomTalk &talk)
{
    if (talk.isEmpty()) {
        out += "null";
        return;
    }
    out += "{\"code\":";
    appendText(out, talk.code);
    out += ",\"presenter\":";
    appendText(out, talk.presenter);
    out += ",\"title\":";
    appendText(out, talk.title);
    out += '}';
}

const char *boolText(bool b)
{
    return b ? "true" : "false";
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A whole number within [low, high]; none for anything else.
std::optional<double> wholeNumber(const QJsonValue &v, double low, double high)
{
    // An absent field is no number either, so a caller with an optional field must test for
    // absence first. 3.0 passes as 3; 2.5 and the string "3" do not.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high)
        return std::nullopt;
    return d;
}

// Equal bounds leave one accepted value; a payload without a version is refused like one of
// another version.
bool hasVersion(const QJsonObject &o)
{
    const auto v = wholeNumber(o.value(KeyVersion), StateFormatVersion, StateFormatVersion);
    return v.has_value();
}

// An optional text field: absent or null is empty; anything but a string
// is refused.
bool readText(const QJsonObject &o, const QString &key, int maxLength, QString &out)
{
    // Text over the limit is cut, not refused. On a refusal `out` keeps what it held.
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString())
        return false;
    out = cleanText(v.toString(), maxLength);
    return true;
}

bool readTalk(const QJsonValue &v, RoomTalk &talk)
{
    // Emptied first, so that null or an absent talk leaves nothing of an earlier one. After a
    // refusal it may be half filled, and the caller must discard it.
    talk = {};
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    return readText(o, QStringLiteral("code"), MaxStateText, talk.code)
        && readText(o, QStringLiteral("presenter"), MaxStateText, talk.presenter)
        && readText(o, QStringLiteral("title"), MaxStateText, talk.title);
}

bool readBanners(const QJsonValue &v, BannerVisibility &banners)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    const QJsonValue talk = o.value(QStringLiteral("talk"));
    const QJsonValue discussion = o.value(QStringLiteral("discussion"));
    const QJsonValue over = o.value(QStringLiteral("over"));
    // All three are required, and `banners` is written only once all have passed.
    if (!talk.isBool() || !discussion.isBool() || !over.isBool())
        return false;
    // Filled by position: the order must follow the fields of BannerVisibility.
    banners = {talk.toBool(), discussion.toBool(), over.toBool()};
    return true;
}

StateParse refused(const char *why)
{
    return {std::nullopt, QString::fromLatin1(why)};
}

// What a payload of at most `maxBytes` holds, when it is one JSON object.
std::optional<QJsonObject> objectOf(const QByteArray &payload, int maxBytes, QString &why)
{
    // Checked before parsing, so an oversized payload costs no more than this comparison.
    if (payload.size() > maxBytes) {
        why = QStringLiteral("too large");
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError) {
        why = QStringLiteral("not JSON");
        return std::nullopt;
    }
    // An array is valid JSON too, but has no keys to look up.
    if (!doc.isObject()) {
        why = QStringLiteral("not an object");
        return std::nullopt;
    }
    return doc.object();
}

} // namespace

bool RoomTalk::operator==(const RoomTalk &o) const
{
    return code == o.code && presenter == o.presenter && title == o.title;
}

// seq and sentAtMs are left out on purpose of the comparison: they differ at each sending. With
// them, RoomPublisher would send at every tick and OverviewModel would announce a changed tile at
// every heartbeat.
bool RoomState::operator==(const RoomState &o) const
{
    return room == o.room && online == o.online && clock == o.clock && colour == o.colour && banners == o.banners
        && run == o.run && current == o.current && next == o.next && behindMinutes == o.behindMinutes;
}

QByteArray roomStateMessage(const RoomState &state)
{
    // Whatever else an offline state holds is not sent, so leaving and being lost look the same to
    // a reader.
    if (!state.online)
        return roomWillMessage(state.room);
    // Written by hand: a room sends this at every tick, and this costs a
    // small part of what building a QJsonObject does. The reader is
    // QJsonDocument all the same.
    QByteArray out;
    // Seven texts, the room and three for each talk, at up to three UTF-8 bytes per UTF-16 unit,
    // and 256 for the rest. Only an estimate: escapes can add to it, and the array then grows.
    out.reserve(256 + 3 * 7 * MaxStateText);
    out += "{\"v\":" + QByteArray::number(StateFormatVersion) + ",\"room\":";
    appendText(out, state.room);
    out += ",\"online\":true,\"clock\":";
    appendText(out, state.clock);
    out += ",\"colour\":\"" + colourName(state.colour).toLatin1() + "\",\"banners\":{\"talk\":"
        + boolText(state.banners.talk) + ",\"discussion\":" + boolText(state.banners.discussion)
        + ",\"over\":" + boolText(state.banners.over) + "},\"run\":\"" + runName(state.run).toLatin1()
        + "\",\"current\":";
    appendTalk(out, state.current);
    out += ",\"next\":";
    appendTalk(out, state.next);
    // An absent key means the delay is unknown; 0 is written, and means on plan.
    if (state.behindMinutes)
        out += ",\"behind\":" + QByteArray::number(*state.behindMinutes);
    out += ",\"seq\":" + QByteArray::number(state.seq) + ",\"sentAt\":" + QByteArray::number(state.sentAtMs) + '}';
    return out;
}

// Carries no seq or time, because the broker is given these bytes at connect and sends them at
// some later moment.
QByteArray roomWillMessage(const QString &room)
{
    return compact({{KeyVersion, StateFormatVersion}, {KeyRoom, cleanText(room, MaxStateText)}, {KeyOnline, false}});
}

// The result holds either a state or the reason for the refusal, never a partly read state.
StateParse parseRoomState(const QByteArray &payload)
{
    QString why;
    const std::optional<QJsonObject> object = objectOf(payload, MaxStatePayloadBytes, why);
    if (!object)
        return {std::nullopt, why};
    const QJsonObject &o = *object;
    if (!hasVersion(o))
        return refused("no version 1");

    RoomState s;
    // An absent room is accepted as empty; OverviewModel then goes by the topic alone.
    if (!readText(o, KeyRoom, MaxStateText, s.room))
        return refused("room is no text");
    const QJsonValue online = o.value(KeyOnline);
    if (!online.isBool())
        return refused("online is no true or false");
    s.online = online.toBool();
    if (!s.online)
        return {s, QString()}; // a last will: nothing more is read

    const QJsonValue clock = o.value(KeyClock);
    if (!clock.isString() || !isClockText(clock.toString()))
        return refused("clock is no clock text");
    s.clock = clock.toString();
    // A missing colour or one that is no string gives an empty name here, which matches none and
    // is refused.
    const std::optional<BgrColour> colour = clockColourOf(o.value(KeyColour).toString());
    if (!colour)
        return refused("colour is none of the clock's");
    s.colour = *colour;
    if (!readBanners(o.value(KeyBanners), s.banners))
        return refused("banners are not three true or false");
    const std::optional<RunState> run = runOf(o.value(KeyRun).toString());
    if (!run)
        return refused("run is no run state");
    s.run = *run;
    if (!readTalk(o.value(KeyCurrent), s.current) || !readTalk(o.value(KeyNext), s.next))
        return refused("a talk is no object of texts");

    const QJsonValue behind = o.value(KeyBehind);
    if (!behind.isUndefined() && !behind.isNull()) {
        // A day either way is the limit: 1440 and -1440 pass, 1441 refuses the whole state rather
        // than being cut to fit.
        const auto minutes = wholeNumber(behind, -MaxBehindMinutes, MaxBehindMinutes);
        if (!minutes)
            return refused("behind is no number of minutes");
        s.behindMinutes = int(*minutes);
    }
    // Unlike behind, an explicit null is refused here and for sentAt; only an absent key leaves
    // the default.
    const QJsonValue seq = o.value(KeySeq);
    if (!seq.isUndefined()) {
        const auto n = wholeNumber(seq, 0, MaxExactInteger);
        if (!n)
            return refused("seq is no count");
        s.seq = quint64(*n);
    }
    const QJsonValue sentAt = o.value(KeySentAt);
    if (!sentAt.isUndefined()) {
        // Negative values are times before 1970. Within these bounds the conversion to a 64-bit
        // integer is exact.
        const auto ms = wholeNumber(sentAt, -MaxExactInteger, MaxExactInteger);
        if (!ms)
            return refused("sentAt is no time");
        s.sentAtMs = qint64(*ms);
    }
    return {s, QString()};
}

// Numbers pass through double, so serials must stay within MaxExactInteger: 9007199254740993 would
// become 9007199254740992 and share the serial before it. RoomPublisher drops a notice whose
// serial it remembers.
QByteArray roomNoticeMessage(const RoomNotice &notice)
{
    return compact({{KeyVersion, StateFormatVersion},
                    {KeyText, cleanText(notice.text, MaxNoticeLength)},
                    {KeyFrom, cleanText(notice.from, MaxNoticeFrom)},
                    {KeySerial, double(notice.serial)},
                    {KeySentAt, double(notice.sentAtMs)}});
}

// Gives no reason for a refusal; RoomPublisher passes over such a payload silently.
std::optional<RoomNotice> parseRoomNotice(const QByteArray &payload)
{
    QString why;
    const std::optional<QJsonObject> object = objectOf(payload, MaxNoticePayloadBytes, why);
    if (!object || !hasVersion(*object))
        return std::nullopt;
    const QJsonObject &o = *object;
    RoomNotice n;
    const QJsonValue text = o.value(KeyText);
    if (!text.isString())
        return std::nullopt;
    n.text = cleanText(text.toString(), MaxNoticeLength);
    // Tested after the cleaning, so a text of nothing but direction marks counts as empty as well.
    // Trimming serves only the test; the text keeps its outer spaces.
    if (n.text.trimmed().isEmpty())
        return std::nullopt; // nothing a chair could read
    if (!readText(o, KeyFrom, MaxNoticeFrom, n.from))
        return std::nullopt;
    // Required, unlike from and sentAt: without a serial a notice delivered again could not be
    // told from a new one.
    const auto serial = wholeNumber(o.value(KeySerial), 0, MaxExactInteger);
    if (!serial)
        return std::nullopt;
    n.serial = quint64(*serial);
    const QJsonValue sentAt = o.value(KeySentAt);
    if (!sentAt.isUndefined()) {
        const auto ms = wholeNumber(sentAt, -MaxExactInteger, MaxExactInteger);
        if (!ms)
            return std::nullopt;
        n.sentAtMs = qint64(*ms);
    }
    return n;
}
