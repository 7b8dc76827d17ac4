#include "overviewmodel.h"

#include "conferencesettings.h"

#include <QLocale>

#include <algorithm>
#include <climits>

namespace {

// Rooms named by a topic are shown only when their name is shown as it is:
// nothing the state's texts would lose (controls, bidirectional marks).
bool isShownName(const QString &room)
{
    if (!isTopicLevel(room))
        return false;
    const StateParse will = parseRoomState(roomWillMessage(room));
    return will.state && will.state->room == room;
}

} // namespace

bool RoomTile::wantsAttention() const
{
    if (connection != Connection::Live || !state)
        return true;
    return state->online && state->colour == Red;
}

OverviewModel::OverviewModel(const QString &conference, QObject *parent)
    : QObject(parent)
    , m_conference(conference)
    , m_collator(QLocale(QLocale::Japanese, QLocale::Japan))
{
    // 第2会場 before 第10会場.
    m_collator.setNumericMode(true);
}

void OverviewModel::take(const QString &topic, const QByteArray &payload, qint64 nowMs)
{
    const QString room = roomOfStateTopic(m_conference, topic);
    // A room with a tile had its name checked when the tile was made.
    const auto [index, found] = room.isEmpty() ? std::pair{0, false} : find(room);
    if (room.isEmpty() || (!found && !isShownName(room))) {
        ++m_rejected;
        return;
    }
    std::optional<RoomState> state = parseRoomState(payload).state;
    // The topic says which room this is; a state that names another is
    // another room's, sent where it does not belong.
    if (state && !state->room.isEmpty() && state->room != room)
        state.reset();
    if (!state)
        ++m_rejected;

    if (!found) {
        add(index, room, state, nowMs);
        return;
    }
    RoomTile &tile = m_tiles[index];
    if (!state) {
        ++tile.rejected;
        emit tileChanged(index);
        return;
    }
    const RoomTile::Connection connection = state->online ? RoomTile::Connection::Live : RoomTile::Connection::Offline;
    // A heartbeat (the same state again) changes nothing a view shows.
    const bool shownChanged = !tile.state || !(*tile.state == *state) || tile.connection != connection
        || tile.silentSeconds != 0;
    tile.state = std::move(state);
    tile.connection = connection;
    tile.silentSeconds = 0;
    tile.lastHeardMs = nowMs;
    if (shownChanged)
        emit tileChanged(index);
}

void OverviewModel::age(qint64 nowMs)
{
    for (int i = 0; i < m_tiles.size(); ++i) {
        RoomTile &tile = m_tiles[i];
        if (tile.connection == RoomTile::Connection::Offline)
            continue;
        const qint64 quiet = nowMs - tile.lastHeardMs;
        const RoomTile::Connection connection =
            quiet > SilentAfterMs ? RoomTile::Connection::Silent : RoomTile::Connection::Live;
        const int seconds = connection == RoomTile::Connection::Silent ? int(std::min<qint64>(quiet / 1000, INT_MAX)) : 0;
        if (connection == tile.connection && seconds == tile.silentSeconds)
            continue;
        tile.connection = connection;
        tile.silentSeconds = seconds;
        emit tileChanged(i);
    }
}

bool OverviewModel::before(const QString &a, const QString &b) const
{
    const int c = m_collator.compare(a, b);
    // Names the collation holds equal (it may ignore some differences)
    // still have one order.
    return c != 0 ? c < 0 : a < b;
}

std::pair<int, bool> OverviewModel::find(const QString &room) const
{
    // Where the room was found last, if it is still there: each message
    // needs no collation then, only when tiles came or went.
    const auto hint = m_foundAt.constFind(room);
    if (hint != m_foundAt.cend() && *hint < m_tiles.size() && m_tiles[*hint].room == room)
        return {*hint, true};
    int low = 0, high = int(m_tiles.size());
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (before(m_tiles[mid].room, room))
            low = mid + 1;
        else
            high = mid;
    }
    const bool found = low < m_tiles.size() && m_tiles[low].room == room;
    if (found) {
        // Only rooms that have a tile come here; rooms that lost theirs
        // are forgotten now and then.
        if (m_foundAt.size() >= 2 * MaxRooms)
            m_foundAt.clear();
        m_foundAt.insert(room, low);
    }
    return {low, found};
}

void OverviewModel::add(int index, const QString &room, const std::optional<RoomState> &state, qint64 nowMs)
{
    if (m_tiles.size() >= MaxRooms) {
        const int evicted = state ? neverValid() : -1;
        if (evicted < 0) {
            notShown(room);
            return;
        }
        notShown(m_tiles[evicted].room);
        m_tiles.removeAt(evicted);
        if (evicted < index)
            --index;
    }
    RoomTile tile;
    tile.room = room;
    tile.state = state;
    tile.connection = state && !state->online ? RoomTile::Connection::Offline : RoomTile::Connection::Live;
    tile.lastHeardMs = nowMs;
    tile.rejected = state ? 0 : 1;
    m_tiles.insert(index, tile);
    if (m_notShownNames.remove(room))
        --m_notShown;
    emit tilesChanged();
}

int OverviewModel::neverValid() const
{
    int oldest = -1;
    for (int i = 0; i < m_tiles.size(); ++i)
        if (!m_tiles[i].state && (oldest < 0 || m_tiles[i].lastHeardMs < m_tiles[oldest].lastHeardMs))
            oldest = i;
    return oldest;
}

void OverviewModel::notShown(const QString &room)
{
    if (m_notShownNames.contains(room) || m_notShownNames.size() >= MaxNotShownNames)
        return;
    m_notShownNames.insert(room);
    ++m_notShown;
}
