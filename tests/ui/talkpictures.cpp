// The README's pictures of the talk named on the chair's window (the strip)
// and on the speaker screen, taken offscreen with the real window, its room
// and programme: the sample session's second talk three minutes in, the
// first one having begun two minutes late and run over. The time of day and
// the running time are fixed here, so that the pace line and the clock read
// the same at every run. Run by the target talk-pictures; by hand:
//   talk-pictures-tool SAMPLE.csv FOLDER

#include "application.h"
#include "conferenceroom.h"
#include "formfixture.h"
#include "programmeroom.h"
#include "speakercontrol.h"
#include "speakerscreen.h"
#include "steadyclock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "talk-pictures-tool: %s\n", what);
    return 1;
}

// Running time that moves only when told.
class ManualClock : public SteadyClock
{
public:
    std::chrono::nanoseconds now() const override { return m_now; }
    void advance(std::chrono::milliseconds by) { m_now += by; }

private:
    std::chrono::nanoseconds m_now{0};
};

bool save(const QImage &image, const QDir &folder, const char *name)
{
    return image.save(folder.filePath(QString::fromLatin1(name)));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return fail("usage: talk-pictures-tool SAMPLE.csv FOLDER");
    // Before the window's fixture moves to a folder of its own.
    const QString sample = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QDir folder(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    if (!folder.exists())
        return fail("the folder does not exist");
    prepareApplication();

    ManualClock running;
    FormFixture f;
    Form1 &form = f.adopt(std::make_unique<Form1>(running));
    form.resize(1280, 720);
    form.show();
    ConferenceRoom room(&form, f.dir());
    ProgrammeRoom programme(&form, &room, f.dir());
    // 13:02 on the day of the session, moving with the running time.
    const QDateTime opened(QDate(2026, 9, 8), QTime(13, 2));
    qint64 ms = 0;
    programme.setClocks([&ms] { return ms; }, [&] { return opened.addMSecs(ms); });
    if (!programme.open(sample))
        return fail("the sample programme did not open");

    const auto runFor = [&](qint64 seconds) {
        for (qint64 s = 0; s < seconds; ++s) {
            running.advance(std::chrono::seconds(1));
            ms += 1000;
            f.ticks(1);
        }
    };
    // The first talk: from 13:02, 15 minutes 40 seconds, then Reset.
    f.click("Command1");
    runFor(15 * 60 + 40);
    f.click("Command3");
    f.click("Command1");
    if (!programme.nextTalk())
        return fail("the second talk could not be made current");
    // The second: 40 seconds later, and three minutes into it.
    ms += 40'000;
    f.click("Command1");
    runFor(3 * 60 + 5);

    room.speaker()->setOpen(true);
    if (!room.speaker()->view())
        return fail("the speaker screen did not open");
    if (!save(form.grab().toImage(), folder, "programme-strip.png"))
        return fail("programme-strip.png could not be written");
    if (!save(room.speaker()->view()->grab().toImage().scaledToWidth(960, Qt::SmoothTransformation), folder,
              "speaker-programme.png"))
        return fail("speaker-programme.png could not be written");
    return 0;
}
