// The README's picture of the programme window beside the maximised clock
// window on a full HD screen: the sample programme, its first talk held and
// over its time, the second one current and entered. Run by the target
// programme-pictures; by hand:
//   programme-pictures-tool FOLDER
// (the folder is taken as given from the folder the program starts in).

#include "application.h"
#include "conferenceroom.h"
#include "formfixture.h"
#include "programmeroom.h"
#include "programmewindow.h"
#include "roommenu.h"
#include "session.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTableView>

#include <cstdio>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "programme-pictures-tool: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return fail("usage: programme-pictures-tool FOLDER");
    // Before the window's fixture moves to a folder of its own.
    const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    if (!folder.exists())
        return fail("the folder does not exist");
    prepareApplication();

    FormFixture f;
    Form1 &form = f.adopt(std::make_unique<Form1>());
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form.showMaximized();
    if (!QTest::qWaitForWindowExposed(&form))
        return fail("the window was not shown");
    ConferenceRoom room(&form, f.dir());
    ProgrammeRoom programme(&form, &room, f.dir());
    QDateTime now(QDate(2026, 9, 18), QTime(13, 1, 30));
    qint64 ms = 0;
    programme.setClocks([&ms] { return ms; }, [&now] { return now; });
    if (!programme.open(QStringLiteral(TAVRIN_ASSETS_DIR "/Tavrin-programme-sample.csv")))
        return fail("the sample programme was not opened");

    // The first talk started at 13:01:30 and was reset after 14:50.
    Session *session = programme.session();
    session->currentStarted();
    session->currentEnded(14 * 60 + 50);
    now = now.addSecs(16 * 60);
    if (!programme.nextTalk())
        return fail("the second talk was not made current");

    QAction *entry = room.menu()->menu()->findChild<QAction *>(QStringLiteral("ProgrammeWindowAction"));
    if (!entry)
        return fail("no menu entry for the programme window");
    emit room.menu()->menu()->aboutToShow();
    entry->trigger();
    auto *window = form.findChild<ProgrammeWindow *>(QStringLiteral("ProgrammeWindow"));
    if (!window || !QTest::qWaitForWindowExposed(window))
        return fail("the programme window was not shown");
    // From the first talk, the one held.
    window->findChild<QTableView *>(QStringLiteral("ProgrammeTable"))->scrollToTop();
    QTest::qWait(300);

    const QRect screen = form.screen()->geometry();
    QImage picture(screen.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawPixmap(form.geometry().topLeft() - screen.topLeft(), form.grab());
    painter.drawPixmap(window->geometry().topLeft() - screen.topLeft(), window->grab());
    painter.end();
    const QString path = folder.filePath(QStringLiteral("programme-window.png"));
    if (!picture.save(path))
        return fail("the picture was not written");
    std::printf("%s\n", qPrintable(path));
    return 0;
}
