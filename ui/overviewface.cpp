/*
 * Turns what is known of each room into the plain texts and colours of its overview tile, and
 * these into the JSON message for the overview page. tileFace does the deciding, with delayText,
 * connectionText and talkText as its helpers; overviewPageMessage passes on finished faces and
 * decides nothing more. Beside this stand the choice of the tile grid and the rules for notices to
 * rooms: how soon one may follow another and how long it may be.
 */
#include "overviewface.h"

#include "faceformat.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>

bool TileFace::operator==(const TileFace &o) const
{
    return room == o.room && clock == o.clock && colour == o.colour && talk == o.talk && delay == o.delay
        && connection == o.connection && attention == o.attention;
}

// Positive is behind, negative ahead: 5 gives the text for 5 minutes late, -3 the one for 3
// minutes early, 0 the one for on time. No value gives an empty text, which is not the same as 0.
QString delayText(std::optional<int> behindMinutes)
{
    if (!behindMinutes)
        return QString();
    // The room sends the delay as a number; its words are the overview's own.
    const int behind = *behindMinutes;
    // INT_MIN has no positive counterpart in int, and negating it would overflow, so INT_MAX
    // stands in.
    const int ahead = behind == INT_MIN ? INT_MAX : -behind;
    if (behind > 0)
        return QCoreApplication::translate("OverviewTile", "予定より %n 分遅れ", nullptr, behind);
    if (behind < 0)
        return QCoreApplication::translate("OverviewTile", "予定より %n 分早く進行", nullptr, ahead);
    return QCoreApplication::translate("OverviewTile", "予定どおり");
}

QString connectionText(RoomTile::Connection connection, int silentSeconds)
{
    switch (connection) {
    case RoomTile::Connection::Live:
        return QCoreApplication::translate("OverviewTile", "接続中");
    case RoomTile::Connection::Silent:
        return QCoreApplication::translate("OverviewTile", "応答なし %n 秒", nullptr, silentSeconds);
    case RoomTile::Connection::Offline:
        break;
    }
    return QCoreApplication::translate("OverviewTile", "オフライン");
}

// The space is added when both parts are there, so a lone code or presenter carries no stray
// blank.
QString talkText(const RoomTalk &talk)
{
    if (talk.code.isEmpty())
        return talk.presenter;
    if (talk.presenter.isEmpty())
        return talk.code;
    return talk.code + QLatin1Char(' ') + talk.presenter;
}

TileFace tileFace(const RoomTile &tile)
{
    TileFace f;
    f.room = tile.room;
    // A tile counts as offline also when its connection is live but the room's state says it is
    // not online.
    const bool offline = tile.connection == RoomTile::Connection::Offline || (tile.state && !tile.state->online);
    if (tile.state && !tile.state->clock.isEmpty()) {
        f.clock = tile.state->clock;
        f.colour = tile.state->colour;
    } else {
        f.clock = QStringLiteral("--:--");
        f.colour = InactiveColor;
    }
    if (tile.state) {
        f.talk = talkText(tile.state->current);
        f.delay = delayText(tile.state->behindMinutes);
    }
    f.connection = connectionText(offline ? RoomTile::Connection::Offline : tile.connection, tile.silentSeconds);
    // The order ranks the reasons: an offline room whose last clock was red keeps that clock and
    // colour but is marked Offline, not Over. Red without a clock text marks nothing, since the
    // tile then shows the placeholder.
    if (offline)
        f.attention = TileFace::Attention::Offline;
    else if (tile.connection == RoomTile::Connection::Silent)
        f.attention = TileFace::Attention::Silent;
    else if (tile.state && tile.state->colour == Red && !tile.state->clock.isEmpty())
        f.attention = TileFace::Attention::Over;
    return f;
}

// Tries each column count and keeps the one with the largest tiles. Four rooms on 1200 x 1000: one
// column gives side 300, two give 600, three 400, four 300, so two.
int gridColumns(int count, const QSize &area)
{
    if (count <= 1 || area.isEmpty())
        return 1;
    // A tile a little wider than high: its clock's five digits at the
    // height of the clock's band are about as wide as the tile is high, and
    // the talk's line wants some more.
    constexpr double Aspect = 1.2;
    int best = 1;
    double bestSide = -1;
    int bestEmpty = 0;
    for (int columns = 1; columns <= count; ++columns) {
        // Rounded up: 5 rooms in 2 columns need 3 rows and leave one place empty.
        const int rows = (count + columns - 1) / columns;
        const double w = double(area.width()) / columns;
        const double h = double(area.height()) / rows;
        const double side = std::min(w, h * Aspect);
        const int empty = rows * columns - count;
        // Of two as large, the one with fewer empty places.
        if (side > bestSide + 1e-6 || (side > bestSide - 1e-6 && empty < bestEmpty)) {
            bestSide = side;
            best = columns;
            bestEmpty = empty;
        }
    }
    return best;
}

namespace {

QString attentionName(TileFace::Attention a)
{
    switch (a) {
    case TileFace::Attention::None:
        return QString();
    case TileFace::Attention::Over:
        return QStringLiteral("over");
    case TileFace::Attention::Silent:
        return QStringLiteral("silent");
    case TileFace::Attention::Offline:
        break;
    }
    return QStringLiteral("offline");
}

} // namespace

QByteArray overviewPageMessage(const QString &conference, const QList<TileFace> &faces, const QString &status)
{
    QJsonArray rooms;
    for (const TileFace &f : faces) {
        rooms.append(QJsonObject{{QStringLiteral("room"), f.room},
                                 {QStringLiteral("clock"), f.clock},
                                 {QStringLiteral("colour"), cssColour(f.colour)},
                                 {QStringLiteral("talk"), f.talk},
                                 {QStringLiteral("delay"), f.delay},
                                 {QStringLiteral("connection"), f.connection},
                                 {QStringLiteral("attention"), attentionName(f.attention)}});
    }
    const QJsonObject o{{QStringLiteral("type"), QStringLiteral("overview")},
                        {QStringLiteral("conference"), conference},
                        {QStringLiteral("rooms"), rooms},
                        {QStringLiteral("status"), status}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A refusal leaves the stored time alone, so repeated tries do not lengthen the wait. Exactly
// IntervalMs after the last notice the next is accepted; 1 ms earlier it is refused with *waitMs =
// 1. An accepted call leaves *waitMs untouched.
bool NoticeLimiter::take(const QString &room, qint64 nowMs, qint64 *waitMs)
{
    const auto it = m_last.constFind(room);
    if (it != m_last.constEnd() && nowMs - *it < IntervalMs) {
        if (waitMs)
            *waitMs = IntervalMs - (nowMs - *it);
        return false;
    }
    // Rooms come and go (a hostile client can invent thousands): a room
    // sent to longer ago than the interval needs remembering no more.
    if (m_last.size() >= PruneAbove)
        m_last.removeIf([nowMs](const auto &entry) { return nowMs - entry.value() >= IntervalMs; });
    m_last.insert(room, nowMs);
    return true;
}

// Counts code points, not UTF-16 units: most emoji are one here but two in text.size().
int noticeLength(const QString &text)
{
    return int(text.toUcs4().size());
}

bool noticeFits(const QString &text)
{
    return noticeLength(text) <= MaxNoticeLength && text.size() <= MaxNoticeLength;
}
