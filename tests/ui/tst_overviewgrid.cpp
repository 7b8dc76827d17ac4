/*
 * Checks how a room's state becomes words and colours on an overview tile, how a grid of tiles
 * lays out, repaints and selects, and which notices to rooms may go out. The path under test runs
 * from a RoomTile through tileFace() to a TileFace of finished strings, which setFaces() or
 * setFace() hands to the grid for its labels. tileOf() and busyFaces() supply input for the two
 * ends of that path. The widget tests show a grid and wait until it is exposed before they measure
 * it. The interface language is shared by the tests, so cleanup() puts it back after each one.
 */
#include "japanesecheck.h"
#include "language.h"
#include "overviewface.h"
#include "overviewgrid.h"
#include "roomstate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QTest>

// Lets a RoomTile travel through a test data column, which stores its values as QVariant and
// fetches them by type.
Q_DECLARE_METATYPE(RoomTile)

namespace {

// Builds a tile whose link and state can disagree on purpose: connection is what the link says,
// online is what the room's own state says. An empty behind means the delay is not known.
RoomTile tileOf(const QString &room, const QString &clock, BgrColour colour, std::optional<int> behind,
                RoomTile::Connection connection = RoomTile::Connection::Live, int silent = 0, bool online = true)
{
    RoomTile t;
    t.room = room;
    t.connection = connection;
    t.silentSeconds = silent;
    RoomState s;
    s.room = room;
    s.online = online;
    s.clock = clock;
    s.colour = colour;
    s.behindMinutes = behind;
    // An offline state keeps an empty current talk, so its tile is expected to show no talk text.
    if (online)
        s.current = {QStringLiteral("B-2-03"), QStringLiteral("山田 太郎"), QStringLiteral("題目")};
    t.state = s;
    return t;
}

// What a busy conference's tiles hold at their longest: three-digit minutes,
// a long room name, a talk's number with a full name, a two-digit delay.
QList<TileFace> busyFaces(int count)
{
    // The rows vary by index so that neighbours differ. Tile 0 gets "100:00", Red, Over and a
    // delay of 10 minutes; tile 1 gets "12:34", Green, None and 11 minutes. With twenty tiles the
    // delay reaches 29, still two digits.
    QList<TileFace> faces;
    for (int i = 0; i < count; ++i) {
        TileFace f;
        f.room = QStringLiteral("第%1会場（国際会議場）").arg(i + 1);
        f.clock = i % 3 == 0 ? QStringLiteral("100:00") : QStringLiteral("12:34");
        f.colour = i % 4 == 0 ? Red : Green;
        f.talk = QStringLiteral("B-%1-03 長谷川 みどり子").arg(i + 1);
        f.delay = QStringLiteral("予定より %1 分早く進行").arg(10 + i);
        f.connection = QStringLiteral("応答なし 120 秒");
        f.attention = i % 4 == 0 ? TileFace::Attention::Over : TileFace::Attention::None;
        faces.append(f);
    }
    return faces;
}

// An event filter that counts the paint events of whatever widgets it is installed on. One counter
// can watch a tile together with its labels.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Returning false below passes the event on, so the watched widget still paints as usual.
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Renders the tile to an image and reads a pixel close to the left edge at half height, where the
// frame is drawn and no corner or text gets in the way.
QColor edgeColour(OverviewTile *tile)
{
    const QImage image = tile->grab().toImage();
    return image.pixelColor(1, image.height() / 2);
}

} // namespace

class TestOverviewGrid : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the substitutes are known before any grid asks for these
    // font families. The text measurements below depend on the font that is really used.
    void initTestCase()
    {
        QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
        QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    }

    // Attention is stored as int so that a mismatch prints as a number and the enum needs no
    // metatype. The plain string literals become QString columns, read as UTF-8.
    void tileTexts_data()
    {
        QTest::addColumn<RoomTile>("tile");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("talk");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<int>("attention");
        using C = RoomTile::Connection;
        using A = TileFace::Attention;
        QTest::newRow("running, behind") << tileOf("A", "03:12", Green, 5) << "03:12" << "B-2-03 山田 太郎"
                                         << "予定より 5 分遅れ" << "接続中" << int(A::None);
        // The sign of behind picks the wording and the number is shown without it: -3 reads as 3
        // minutes ahead, 5 as 5 minutes behind.
        QTest::newRow("ahead of the plan") << tileOf("A", "03:12", Yellow, -3) << "03:12" << "B-2-03 山田 太郎"
                                           << "予定より 3 分早く進行" << "接続中" << int(A::None);
        QTest::newRow("on time") << tileOf("A", "00:00", Green, 0) << "00:00" << "B-2-03 山田 太郎" << "予定どおり"
                                 << "接続中" << int(A::None);
        // Zero and unknown are different cases: 0 gives the on-time words, an empty optional gives
        // no text at all.
        QTest::newRow("delay not known: nothing") << tileOf("A", "00:00", Green, std::nullopt) << "00:00"
                                                  << "B-2-03 山田 太郎" << "" << "接続中" << int(A::None);
        QTest::newRow("running over: red") << tileOf("A", "16:02", Red, 2) << "16:02" << "B-2-03 山田 太郎"
                                           << "予定より 2 分遅れ" << "接続中" << int(A::Over);
        // Silent wins over the Red clock here, which on a live link would count as Over. The
        // clock, talk and delay stay as last heard.
        QTest::newRow("silent keeps its last clock")
            << tileOf("A", "05:00", Red, 1, C::Silent, 20) << "05:00" << "B-2-03 山田 太郎" << "予定より 1 分遅れ"
            << "応答なし 20 秒" << int(A::Silent);
        QTest::newRow("offline by its will") << tileOf("A", "", Green, std::nullopt, C::Offline, 0, false) << "--:--"
                                             << "" << "" << "オフライン" << int(A::Offline);
        // Either sign of being offline is enough: here the link is Live, and the state's online
        // flag alone makes the tile offline.
        QTest::newRow("a will on a live link is offline")
            << tileOf("A", "", Green, std::nullopt, C::Live, 0, false) << "--:--" << "" << "" << "オフライン"
            << int(A::Offline);
        // The state is still online and Red, so only the link makes this tile Offline. Its last
        // clock, talk and delay remain on show.
        QTest::newRow("offline outranks over") << tileOf("A", "16:02", Red, 2, C::Offline) << "16:02"
                                               << "B-2-03 山田 太郎" << "予定より 2 分遅れ" << "オフライン"
                                               << int(A::Offline);
        // Only the room name is set, so state is empty and the tile has to do without a clock, a
        // talk and a delay.
        RoomTile never;
        never.room = QStringLiteral("Z");
        QTest::newRow("no state yet") << never << "--:--" << "" << "" << "接続中" << int(A::None);
    }
    void tileTexts()
    {
        QFETCH(RoomTile, tile);
        const TileFace f = tileFace(tile);
        QCOMPARE(f.room, tile.room);
        QTEST(f.clock, "clock");
        QTEST(f.talk, "talk");
        QTEST(f.delay, "delay");
        QTEST(f.connection, "connection");
        QTEST(int(f.attention), "attention");
        // The colour is compared only when there is a clock to draw in it; with the "--:--"
        // placeholder the test leaves it open.
        if (tile.state && !tile.state->clock.isEmpty())
            QCOMPARE(f.colour, tile.state->colour);
    }

    // A missing part must leave no stray separator: the result is exactly the part that is there.
    // The title, the third field, is not used in its place.
    void talkWithoutNumberOrSpeaker()
    {
        QCOMPARE(talkText({QString(), QStringLiteral("山田"), QStringLiteral("t")}), QStringLiteral("山田"));
        QCOMPARE(talkText({QStringLiteral("A-1"), QString(), QStringLiteral("t")}), QStringLiteral("A-1"));
        QCOMPARE(talkText({}), QString());
    }

    // The expected counts suit the shape of the area. Four rooms on 1600x1000 in two columns get
    // about 800x500 each, and twenty on 1920x1080 in five columns and four rows about 384x270.
    void columns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("columns");
        QTest::newRow("one room") << 1 << QSize(1920, 1080) << 1;
        QTest::newRow("four on a wide screen: two by two") << 4 << QSize(1600, 1000) << 2;
        QTest::newRow("two on a tall screen: one above the other") << 2 << QSize(800, 1200) << 1;
        QTest::newRow("twenty at 1920x1080: five by four") << 20 << QSize(1920, 1080) << 5;
        QTest::newRow("eight at 1280x800: four by two") << 8 << QSize(1280, 800) << 4;
        // An empty area must still give one column, so that a caller can divide by the result.
        QTest::newRow("no room to lay out") << 5 << QSize(0, 0) << 1;
    }
    void columns()
    {
        QFETCH(int, count);
        QFETCH(QSize, area);
        QTEST(gridColumns(count, area), "columns");
    }

    // Every text stands whole in its label, every label in its tile, the
    // tiles apart from each other and inside the grid; the clock stays the
    // largest text and large enough to read across a room.
    void nothingIsCut_data()
    {
        // The smallest clock font accepted, in pixels. It falls as tiles get smaller: 200 for a
        // single room, 40 when twenty share the screen.
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("minClockPixels");
        QTest::newRow("20 rooms at 1920x1080") << 20 << QSize(1920, 1080) << 40;
        QTest::newRow("8 rooms at 1280x800") << 8 << QSize(1280, 800) << 50;
        QTest::newRow("1 room at 1280x800") << 1 << QSize(1280, 800) << 200;
    }
    void nothingIsCut()
    {
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(int, minClockPixels);
        OverviewGrid grid;
        grid.resize(size);
        grid.setFaces(busyFaces(count));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.count(), count);
        // Holds the tiles already checked, so each new one is compared with all before it and
        // every pair is covered once.
        QList<QRect> placed;
        for (int i = 0; i < count; ++i) {
            OverviewTile *tile = grid.tile(i);
            const QRect r = tile->geometry();
            QVERIFY2(grid.rect().contains(r), qPrintable(QStringLiteral("tile %1 outside").arg(i)));
            for (const QRect &o : std::as_const(placed))
                QVERIFY(!o.intersects(r));
            placed.append(r);
            const QList<QLabel *> labels = tile->findChildren<QLabel *>();
            // One label each for the room, clock, talk, delay and connection. A label added to the
            // tile has to be counted here.
            QCOMPARE(labels.size(), 5);
            int clockPx = 0;
            for (QLabel *l : labels) {
                QVERIFY(tile->rect().contains(l->geometry()));
                // Measured with the font the label ended up with, so this shows that the fitting
                // worked for the text, in width and in height.
                const QFontMetrics m(l->font());
                const QString what = QStringLiteral("%1 of tile %2: '%3'").arg(l->objectName()).arg(i).arg(l->text());
                QVERIFY2(m.horizontalAdvance(l->text()) <= l->width(), qPrintable(what));
                QVERIFY2(m.height() <= l->height(), qPrintable(what));
                if (l->objectName() == QLatin1String("TileClock"))
                    clockPx = l->font().pixelSize();
            }
            // Needs its own pass, because the clock's size is known only after all five labels
            // were visited.
            for (QLabel *l : labels)
                QVERIFY(l->font().pixelSize() <= clockPx);
            QVERIFY2(clockPx >= minClockPixels, qPrintable(QString::number(clockPx)));
        }
    }

    // In English, each state of a room in its own words: a delay behind,
    // ahead and on time, live, silent and offline; the words fit their
    // bands at twenty rooms on 1920x1080 and eight on 1280x800, and nothing
    // Japanese is left but the rooms' names and their talks.
    void cleanup() { setInterfaceLanguage(Language::Japanese); } // after a failed check too
    void englishTilesFit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::newRow("20 rooms at 1920x1080") << 20 << QSize(1920, 1080);
        QTest::newRow("8 rooms at 1280x800") << 8 << QSize(1280, 800);
    }
    void englishTilesFit()
    {
        QFETCH(int, count);
        QFETCH(QSize, size);
        // Must come before the faces are built, since tileFace() words its strings in the language
        // set at that moment.
        setInterfaceLanguage(Language::English);
        // Each row gives a room's input and the English words expected for it. The rooms take the
        // rows in turn, so with eight or twenty rooms every row is used.
        const struct {
            std::optional<int> behind;
            RoomTile::Connection connection;
            bool online;
            const char *delay;
            const char *heard;
        } states[] = {
            {12, RoomTile::Connection::Live, true, "12 min behind", "Connected"},
            {-15, RoomTile::Connection::Live, true, "15 min ahead", "Connected"},
            {0, RoomTile::Connection::Live, true, "On schedule", "Connected"},
            {1, RoomTile::Connection::Silent, true, "1 min behind", "No reply for 120 s"},
            {std::nullopt, RoomTile::Connection::Offline, false, "", "Offline"},
        };
        QList<TileFace> faces;
        QStringList theirs;
        for (int i = 0; i < count; ++i) {
            const auto &s = states[i % std::size(states)];
            const QString room = QStringLiteral("第%1会場（国際会議場）").arg(i + 1);
            // Collects the Japanese that may remain: the room names here and, after the loop, the
            // speaker that tileOf() puts into each online state.
            theirs << room;
            // The 120 seconds are passed for every row but show up only in the words of the Silent
            // one, "No reply for 120 s".
            faces << tileFace(tileOf(room, QStringLiteral("100:00"), Red, s.behind, s.connection, 120, s.online));
            QCOMPARE(faces.last().delay, QLatin1String(s.delay));
            QCOMPARE(faces.last().connection, QLatin1String(s.heard));
        }
        theirs << QStringLiteral("山田 太郎");
        OverviewGrid grid;
        grid.resize(size);
        grid.setFaces(faces);
        grid.show();
        // The language goes back before the labels are read. A face carries finished strings, so
        // the checks below hold only if the grid shows them as given and does not word them anew.
        setInterfaceLanguage(Language::Japanese);
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (int i = 0; i < count; ++i) {
            for (const QLabel *l : grid.tile(i)->findChildren<QLabel *>()) {
                const QString what = QStringLiteral("%1 of tile %2: '%3'").arg(l->objectName()).arg(i).arg(l->text());
                // English phrases differ in length from the Japanese ones, so the fit is measured
                // again with each label's own font.
                QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width(), qPrintable(what));
                QVERIFY2(japaneseLeft(l->text(), theirs).isEmpty(), qPrintable(what));
            }
        }
    }

    // A tile whose texts change after it was laid out fits them as a tile
    // given them from the start does: a longer text shrinks its font, a
    // shorter one grows it back, a clock at the same width keeps its font.
    void changedTextsFitAsFresh_data()
    {
        // The object name of the label under test, which also tells faceWith() which field of the
        // face to fill.
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("clock ticks at the same width") << "TileClock" << "12:34" << "12:35";
        QTest::newRow("clock to three-digit minutes") << "TileClock" << "99:59" << "100:00";
        QTest::newRow("clock back to two-digit minutes") << "TileClock" << "100:00" << "00:00";
        QTest::newRow("clock from not known") << "TileClock" << "--:--" << "-1:05";
        QTest::newRow("talk grows longer") << "TileTalk" << "B-1" << "B-2-03 長谷川 みどり子 長谷川 みどり子";
        QTest::newRow("talk grows shorter") << "TileTalk" << "B-2-03 長谷川 みどり子 長谷川 みどり子" << "B-1";
        QTest::newRow("silent seconds gain a digit") << "TileConnection" << "応答なし 99 秒" << "応答なし 100 秒";
        QTest::newRow("room renamed") << "TileRoom" << "A" << "第12会場（国際会議場）西館";
        QTest::newRow("delay emptied") << "TileDelay" << "予定より 12 分早く進行" << "";
    }
    void changedTextsFitAsFresh()
    {
        QFETCH(QString, band);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Returns a busy face with one field replaced, so that the two grids differ in nothing but
        // the band being tested. A band name that matches none of the four falls through to the
        // connection text, so a misspelt row would change that one.
        auto faceWith = [&](const QString &text) {
            TileFace f = busyFaces(1).first();
            QString *field = band == QLatin1String("TileClock")  ? &f.clock
                           : band == QLatin1String("TileTalk")   ? &f.talk
                           : band == QLatin1String("TileRoom")   ? &f.room
                           : band == QLatin1String("TileDelay")  ? &f.delay
                                                                 : &f.connection;
            *field = text;
            return f;
        };
        // One grid reaches the final text by a change, the other is given it from the start. Any
        // trace of the earlier text, such as a font left small, shows as a difference between
        // them.
        OverviewGrid changed;
        OverviewGrid fresh;
        for (OverviewGrid *g : {&changed, &fresh})
            g->resize(260, 400); // narrow: every band is fitted to its width
        changed.setFaces({faceWith(before)});
        changed.show();
        // The first text has to be laid out before it is replaced; otherwise both grids would only
        // ever fit the final one.
        QVERIFY(QTest::qWaitForWindowExposed(&changed));
        changed.setFace(0, faceWith(after));
        fresh.setFaces({faceWith(after)});
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        for (QLabel *l : changed.tile(0)->findChildren<QLabel *>()) {
            // Labels are paired by object name and not by position, so the order in which
            // findChildren() returns them does not matter.
            auto *same = fresh.tile(0)->findChild<QLabel *>(l->objectName());
            QCOMPARE(l->text(), same->text());
            QCOMPARE(l->geometry(), same->geometry());
            QCOMPARE(l->font().pixelSize(), same->font().pixelSize());
            QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
        }
    }

    // Markup in a room's name or a talk is what the room sent, shown as it
    // was written.
    void markupShownAsText()
    {
        // Covers both ways in which the text could be altered: the string kept by the label, and
        // how it is drawn, judged by the width the label asks for.
        OverviewGrid grid;
        grid.resize(800, 500);
        TileFace f = busyFaces(1).first();
        // Holds tags, an entity and an image, each of which would change the width if it were
        // interpreted.
        f.room = QStringLiteral("<b>X</b>&amp;<img src=x>");
        f.talk = QStringLiteral("<i>A-1</i>");
        grid.setFaces({f});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto *room = grid.tile(0)->findChild<QLabel *>(QStringLiteral("TileRoom"));
        auto *talk = grid.tile(0)->findChild<QLabel *>(QStringLiteral("TileTalk"));
        QCOMPARE(room->text(), f.room);
        // The tile also carries the room name as a property, which has to be the unaltered name as
        // well.
        QCOMPARE(grid.tile(0)->property("room").toString(), f.room);
        // Drawn as markup, the name would be a bold X and a picture.
        QCOMPARE(room->sizeHint().width(), QFontMetrics(room->font()).horizontalAdvance(f.room) + 2 * room->margin());
        // The hint equals the plain text's advance plus the margin on both sides only if the
        // characters are drawn one for one.
        QCOMPARE(talk->sizeHint().width(), QFontMetrics(talk->font()).horizontalAdvance(f.talk) + 2 * talk->margin());
    }

    // The edge colour is the same for silent and offline, so the dimmed column is what tells those
    // two apart.
    void attentionFrames_data()
    {
        QTest::addColumn<int>("attention");
        QTest::addColumn<QColor>("edge");
        QTest::addColumn<bool>("dimmed");
        QTest::newRow("running as planned: quiet") << int(TileFace::Attention::None) << QColor(0x40, 0x40, 0x40) << false;
        QTest::newRow("over: red") << int(TileFace::Attention::Over) << QColor(0xFF, 0x20, 0x20) << false;
        QTest::newRow("silent: grey") << int(TileFace::Attention::Silent) << QColor(0x90, 0x90, 0x90) << false;
        QTest::newRow("offline: grey and dimmed") << int(TileFace::Attention::Offline) << QColor(0x90, 0x90, 0x90) << true;
    }
    void attentionFrames()
    {
        QFETCH(int, attention);
        OverviewGrid grid;
        grid.resize(600, 400);
        // The second busy face is one with the two-digit clock "12:34". Colour and attention are
        // set afterwards, so the row alone decides how the frame looks.
        TileFace f = busyFaces(2).at(1);
        f.colour = Green;
        f.attention = TileFace::Attention(attention);
        grid.setFaces({f});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTEST(edgeColour(grid.tile(0)), "edge");
        auto *clock = grid.tile(0)->findChild<QLabel *>(QStringLiteral("TileClock"));
        // Read from the palette and not from pixels, because smoothed glyph edges would blend the
        // colour.
        const QColor shown = clock->palette().color(QPalette::WindowText);
        QFETCH(bool, dimmed);
        // Pure green must appear exactly when the tile is not dimmed. The comparison runs both
        // ways, so a live tile that was dimmed by mistake fails too.
        QCOMPARE(shown == QColor(0, 0xFF, 0), !dimmed);
    }

    // A room whose face changed repaints its tile alone; the same face
    // again repaints nothing.
    void onlyChangedTilesRepaint()
    {
        OverviewGrid grid;
        grid.resize(1280, 800);
        QList<TileFace> faces = busyFaces(8);
        grid.setFaces(faces);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Lets the paints that follow the first showing run out before the counters go in, or they
        // would be counted against every tile.
        QTest::qWait(50);
        QList<PaintCounter *> counters;
        for (int i = 0; i < grid.count(); ++i) {
            auto *c = new PaintCounter;
            // The grid owns the counters, so they are freed with it even if a check returns early.
            c->setParent(&grid);
            grid.tile(i)->installEventFilter(c);
            // The labels are widgets of their own and get their own paint events; watching the
            // tile alone would miss a label that repaints.
            for (QLabel *l : grid.tile(i)->findChildren<QLabel *>())
                l->installEventFilter(c);
            counters.append(c);
        }
        // Only tile 3 gets new text. The setFaces() call then repeats the whole list and the last
        // setFace() repeats face 5, and neither may cause a paint.
        faces[3].clock = QStringLiteral("12:35");
        grid.setFace(3, faces[3]);
        grid.setFaces(faces);
        grid.setFace(5, faces[5]);
        // update() only schedules a paint, so the event loop has to run before the counts mean
        // anything.
        QTest::qWait(100);
        for (int i = 0; i < grid.count(); ++i)
            QVERIFY2((counters[i]->paints > 0) == (i == 3), qPrintable(QString::number(i)));
        QCOMPARE(grid.tile(3)->findChild<QLabel *>(QStringLiteral("TileClock"))->text(), QStringLiteral("12:35"));
    }

    // A click selects a room, a second click on it or a shorter list
    // without it lets it go.
    void selection()
    {
        // The tile index is only the way to click; selectedRoom() gives the room's name, or an
        // empty string when nothing is selected.
        OverviewGrid grid;
        grid.resize(800, 500);
        QList<TileFace> faces = busyFaces(3);
        grid.setFaces(faces);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTest::mouseClick(grid.tile(1), Qt::LeftButton);
        QCOMPARE(grid.selectedRoom(), faces[1].room);
        QVERIFY(grid.tile(1)->isSelected() && !grid.tile(0)->isSelected());
        QTest::mouseClick(grid.tile(1), Qt::LeftButton);
        QCOMPARE(grid.selectedRoom(), QString());
        // Selects the last room so that removing it from the list takes away the selected tile
        // itself.
        QTest::mouseClick(grid.tile(2), Qt::LeftButton);
        faces.removeAt(2);
        grid.setFaces(faces);
        QCOMPARE(grid.selectedRoom(), QString());
    }

    // The limit is kept per room and lasts 10000 ms from the last notice that was let through. A
    // passes at 1000, so at 6000 it is refused with 11000 - 6000 = 5000 ms to wait, at 10999 it is
    // still refused, and at 11000 it passes. B has its own count and passes at 6000.
    void noticeLimit()
    {
        NoticeLimiter limit;
        qint64 wait = 0;
        QVERIFY(limit.take(QStringLiteral("A"), 1000, &wait));
        QVERIFY(!limit.take(QStringLiteral("A"), 6000, &wait));
        QCOMPARE(wait, qint64(5000));
        QVERIFY(limit.take(QStringLiteral("B"), 6000, &wait));
        QVERIFY(!limit.take(QStringLiteral("A"), 10999, &wait));
        QVERIFY(limit.take(QStringLiteral("A"), 11000, &wait));
        // A refused notice does not push the next one further off.
        QVERIFY(!limit.take(QStringLiteral("B"), 15000, &wait));
        // B last passed at 6000, so 16000 is just enough. Had the refusal at 15000 restarted the
        // wait, B would be held until 25000.
        QVERIFY(limit.take(QStringLiteral("B"), 16000, &wait));
    }

    // Notices to every room, again and again, while invented rooms come and
    // go: what the limit remembers stays bounded, and holds the rooms of
    // the last ten seconds.
    void noticeLimitForgetsOldRooms()
    {
        // Rounds are 11000 ms apart, longer than the limit, so the names of earlier rounds can be
        // dropped. In all 40 x 256 = 10240 names are used, while 1024 leaves space for four
        // rounds.
        NoticeLimiter limit;
        for (int round = 0; round < 40; ++round) {
            for (int r = 0; r < 256; ++r)
                QVERIFY(limit.take(QStringLiteral("偽%1-%2").arg(round).arg(r), round * 11000));
        }
        QVERIFY2(limit.remembered() <= 1024, qPrintable(QString::number(limit.remembered())));
        // The first room of the last round passed at 429000 and asks again at 434000, so it has to
        // be remembered still. Forgetting too eagerly would let it through.
        QVERIFY(!limit.take(QStringLiteral("偽39-0"), 39 * 11000 + 5000));
    }

    // The emoji takes two UTF-16 units but counts as one character, so the second text has length
    // 4 although its QString size is 5.
    void noticeCountsCharacters()
    {
        QCOMPARE(noticeLength(QStringLiteral("休憩を5分短く")), 7);
        QCOMPARE(noticeLength(QString::fromUcs4(U"\U0001F600は一字")), 4);
    }

    // What would be cut on the way does not go: the message carries at most
    // MaxNoticeLength UTF-16 units.
    void noticeFitsWhole_data()
    {
        // Fitting is measured in UTF-16 units, unlike noticeLength(). Each emoji takes two, so
        // half the limit in emoji still fits, while one more goes past it at little more than half
        // the limit in characters.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("at the limit") << QString(MaxNoticeLength, QChar(0x3042)) << true;
        QTest::newRow("one past it") << QString(MaxNoticeLength + 1, QChar(0x3042)) << false;
        QTest::newRow("half the limit in emoji") << emoji.repeated(MaxNoticeLength / 2) << true;
        QTest::newRow("emoji past the units though not the characters")
            << emoji.repeated(MaxNoticeLength / 2 + 1) << false;
    }
    void noticeFitsWhole()
    {
        QFETCH(QString, text);
        QTEST(noticeFits(text), "fits");
        // A text that is said to fit must also survive being written to a message and parsed again
        // without losing its end.
        if (noticeFits(text)) {
            RoomNotice n;
            n.text = text;
            n.from = QStringLiteral("本部");
            n.serial = 1;
            const auto back = parseRoomNotice(roomNoticeMessage(n));
            QVERIFY(back);
            QCOMPARE(back->text, text);
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestOverviewGrid)
#include "tst_overviewgrid.moc"
