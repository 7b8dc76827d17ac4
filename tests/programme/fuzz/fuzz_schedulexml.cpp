// libFuzzer entry: any bytes as a schedule XML, and every slot of what reads.
#include "schedulexml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A broken rule ends in abort(), which libFuzzer records as a crash together with the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ScheduleRead read = readScheduleXml(bytes);
    if (!read.ok()) {
        // A failed read must explain itself and hand over no days, so a caller cannot go on with
        // half a schedule.
        if (read.error.isEmpty() || !read.schedule.days.isEmpty())
            std::abort();
        return 0;
    }
    if (read.schedule.days.isEmpty())
        std::abort();
    // share keeps the default kind, so both ways of splitting off the discussion are run.
    DiscussionSplit share, fixed;
    fixed.kind = DiscussionSplit::Kind::Fixed;
    for (int d = 0; d < read.schedule.days.size(); ++d) {
        for (const ScheduleRoom &room : read.schedule.days.at(d).rooms) {
            if (room.events.isEmpty())
                std::abort();
            for (const ScheduleSlot &slot : sessionsOf(room)) {
                // A session found is never empty, and its talks keep the events' lengths.
                const ProgrammeRead p = programmeFromSlot(read.schedule, d, room.name, slot.from, slot.to, share);
                if (!p.ok() || p.programme.talks.isEmpty())
                    std::abort();
                for (const Talk &t : p.programme.talks) {
                    if (t.talkMinutes < 0 || t.discussionMinutes < 0)
                        std::abort();
                }
            }
            // Null times set no limits, so the whole room comes back: with seven events in the
            // room there must be seven talks, none dropped or merged.
            const ProgrammeRead all = programmeFromSlot(read.schedule, d, room.name, QTime(), QTime(), fixed);
            if (!all.ok() || all.programme.talks.size() != room.events.size())
                std::abort();
        }
    }
    return 0;
}
