// Reading a conference's whole schedule XML: builds one of about --megabytes
// (four days, twelve rooms, events with persons, abstracts and links as the
// exports write them), then reads it --runs times and makes one room's
// session a programme. Reports the read's median and worst time beside the
// time Qt's XML reader takes alone to walk the tokens, and how far the
// process's peak resident memory rose over the document's bytes.

#include "benchutil.h"
#include "schedulexml.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// The id is the only thing that varies besides the start. Padded to twelve digits it completes the
// guid, so 42 ends in 000000000042, and with a digit appended it gives the two persons ids of
// their own, 421 and 422. The title carries an escaped ampersand so that the reader also has an
// entity to resolve.
QByteArray eventXml(int id, QTime start)
{
    const QByteArray n = QByteArray::number(id);
    return "      <event guid=\"00000000-0000-4000-8000-" + n.rightJustified(12, '0') + "\" id=\"" + n + "\">\n"
        "        <date>2024-03-07T" + start.toString(QStringLiteral("HH:mm")).toLatin1() + ":00+09:00</date>\n"
        "        <start>" + start.toString(QStringLiteral("HH:mm")).toLatin1() + "</start>\n"
        "        <duration>00:15</duration>\n"
        "        <room>会場</room>\n"
        "        <slug>X-" + n + "</slug>\n"
        "        <title>講演の題目 " + n + "：薄膜の界面における電子状態と &amp; その評価</title>\n"
        "        <subtitle/>\n"
        "        <track>物性</track>\n"
        "        <type>lecture</type>\n"
        "        <language>ja</language>\n"
        "        <abstract>" + QByteArray("本講演では試料の作製と測定の結果を述べる。").repeated(8) + "</abstract>\n"
        "        <description/>\n"
        "        <persons>\n"
        "          <person id=\"" + n + "1\">山田 太郎</person>\n"
        "          <person id=\"" + n + "2\">佐藤 花子</person>\n"
        "        </persons>\n"
        "        <links><link href=\"https://example.org/" + n + "\">資料</link></links>\n"
        "      </event>\n";
}

// The size is approximate: the length of event 1 sets the count per room, longer ids add a few
// bytes each, and the division rounds down. If an event took 2000 bytes, 5 MB would give 5242880 /
// 2000 / 4 / 12 = 54 events per room. A size of zero still gives one event per room, 48 in all.
QByteArray scheduleOf(qint64 bytes)
{
    constexpr int Days = 4, Rooms = 12;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<schedule>\n"
                     "  <conference><title>ベンチマーク学会</title></conference>\n";
    const qint64 perEvent = eventXml(1, QTime(9, 0)).size();
    const int perRoom = int(std::max<qint64>(1, bytes / perEvent / Days / Rooms));
    int id = 0;
    for (int d = 0; d < Days; ++d) {
        // The date writes its leading zero literally, which holds while d + 4 is a single digit;
        // here it runs from 4 to 7.
        xml += "  <day index=\"" + QByteArray::number(d + 1) + "\" date=\"2024-03-0" + QByteArray::number(d + 4) + "\">\n";
        for (int r = 0; r < Rooms; ++r) {
            xml += "    <room name=\"第" + QByteArray::number(r + 1) + "会場\">\n";
            // Events follow each other every 15 minutes from midnight, so e = 36 starts at 09:00.
            // QTime has no time past 23:59, hence the modulo: e = 96 starts at 00:00 again and
            // start times repeat in a large room.
            for (int e = 0; e < perRoom; ++e)
                xml += eventXml(++id, QTime(0, 0).addSecs(e * 15 * 60 % (24 * 3600)));
            xml += "    </room>\n";
        }
        xml += "  </day>\n";
    }
    return xml + "</schedule>\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("megabytes"), QStringLiteral("size of the schedule"), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("reads to time"), QStringLiteral("n"), QStringLiteral("10")});
    parser.process(app);
    const QByteArray xml = scheduleOf(parser.value(QStringLiteral("megabytes")).toLongLong() * 1024 * 1024);
    // At least one run, so the statistics have a value and the event count comes from a real read.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    // Taken once the document exists, so its bytes are already in the baseline. VmHWM is a
    // high-water mark, so the difference shows only what the reads added on top.
    const long baseKb = bench::statusKb("VmHWM");
    QVector<double> ms;
    int events = 0;
    for (int i = 0; i < runs; ++i) {
        const std::int64_t t0 = bench::monotonicNs();
        // The result lives for one turn of the loop, so no two schedules are held at once and the
        // peak is that of a single read. Freeing it falls outside the timed span.
        const ScheduleRead read = readScheduleXml(xml);
        ms.append(double(bench::monotonicNs() - t0) / 1e6);
        if (!read.ok()) {
            std::fprintf(stderr, "bench_schedule: %s\n", qPrintable(read.error));
            return 1;
        }
        // Reset on each run, so the count is that of one read and not the sum of them.
        events = 0;
        for (const ScheduleDay &day : read.schedule.days)
            for (const ScheduleRoom &room : day.rooms)
                events += int(room.events.size());
    }
    // Read before the token walk and the extra read below, which must not count towards the peak.
    const long peakKb = bench::statusKb("VmHWM");

    // Qt's reader alone, token by token, for how much of the time is its own.
    QVector<double> rawMs;
    for (int i = 0; i < runs; ++i) {
        const std::int64_t t0 = bench::monotonicNs();
        QXmlStreamReader reader(xml);
        // atEnd() also turns true after a parse error, so the loop ends on any input.
        while (!reader.atEnd())
            reader.readNext();
        rawMs.append(double(bench::monotonicNs() - t0) / 1e6);
    }

    // The schedules read in the loop are gone, so one more is read, untimed, for the slot to work
    // on.
    const ScheduleRead read = readScheduleXml(xml);
    const std::int64_t t0 = bench::monotonicNs();
    // The room name must be one that scheduleOf() writes, here r = 6. In a room of 36 events or
    // fewer none starts within 09:00 to 12:00, so a very small --megabytes leaves this slot
    // without talks.
    const ProgrammeRead slot = programmeFromSlot(read.schedule, 2, QStringLiteral("第7会場"), QTime(9, 0), QTime(12, 0),
                                                 DiscussionSplit());
    const double slotMs = double(bench::monotonicNs() - t0) / 1e6;
    if (!slot.ok()) {
        std::fprintf(stderr, "bench_schedule: %s\n", qPrintable(slot.error));
        return 1;
    }

    std::fprintf(stderr, "schedule of %.1f MB, %d events: read in %.1f ms (median of %d), peak +%ld kB\n",
                 double(xml.size()) / 1024 / 1024, events, bench::median(ms), runs, peakKb - baseKb);
    bench::report(QStringLiteral("schedule.bytes"), double(xml.size()));
    bench::report(QStringLiteral("schedule.file_kb"), double(xml.size()) / 1024);
    bench::report(QStringLiteral("schedule.events"), events);
    bench::report(QStringLiteral("schedule.read_ms"), bench::median(ms));
    // The 100th percentile is the last of the sorted values, the slowest read.
    bench::report(QStringLiteral("schedule.read_max_ms"), bench::percentile(ms, 100));
    bench::report(QStringLiteral("schedule.tokens_only_ms"), bench::median(rawMs));
    bench::report(QStringLiteral("schedule.peak_rise_kb"), double(peakKb - baseKb));
    bench::report(QStringLiteral("schedule.slot_ms"), slotMs);
    return 0;
}
