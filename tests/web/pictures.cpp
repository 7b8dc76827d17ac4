// The README's pictures of the browser view, taken headless in Debian's
// Chromium beside the real window: the window and the view page on a phone
// held upright in the discussion time, the remote on a phone, the
// addresses window, and a session's programme (the view page naming the
// talks with a message to the speaker, the remote with the chair's buttons,
// the list page on a phone), and the same three pages in English. Run by
// the target browser-pictures; by hand:
//   web-pictures FOLDER
// (the folder is taken as given from the folder the program starts in).

#include "addresswindow.h"
#include "application.h"
#include "chromium.h"
#include "formfixture.h"
#include "language.h"
#include "linkedview.h"
#include "pageface.h"
#include "session.h"
#include "speakermessage.h"
#include "webservice.h"
#include "webtestutil.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "web-pictures: %s\n", what);
    return 1;
}

struct SampleTalk
{
    const char *code, *title, *speaker;
    int talk, discussion;
};

constexpr SampleTalk JapaneseTalks[] = {{"B-2-01", "気泡流における界面活性剤の効果", "山田 太郎", 12, 3},
                                        {"B-2-02", "回転円筒間流れの遷移と乱流斑点", "佐藤 花子", 12, 3},
                                        {"B-2-03", "微小流路内の液滴生成", "田中 次郎", 12, 3},
                                        {"B-2-04", "招待講演: 乱流研究のこれから", "高橋 三郎", 25, 5},
                                        {"B-2-05", "粒子画像流速測定の不確かさ", "伊藤 四郎", 12, 3}};

// An international session's programme, written in English by its chair.
constexpr SampleTalk EnglishTalks[] = {{"B-2-01", "Surfactant effects in bubbly flows", "Taro Yamada", 12, 3},
                                       {"B-2-02", "Transition and turbulent spots in Taylor-Couette flow", "Hanako Sato", 12, 3},
                                       {"B-2-03", "Droplet formation in microchannels", "Jiro Tanaka", 12, 3},
                                       {"B-2-04", "Invited: the future of turbulence research", "Saburo Takahashi", 25, 5},
                                       {"B-2-05", "Uncertainty of particle image velocimetry", "Shiro Ito", 12, 3}};

template <size_t N>
Programme sampleSession(const SampleTalk (&talks)[N], const QString &name, const QString &room)
{
    Programme p;
    p.session = name;
    p.room = room;
    p.plannedStart = QTime(13, 0);
    for (const auto &t : talks) {
        Talk talk;
        talk.code = QString::fromUtf8(t.code);
        talk.title = QString::fromUtf8(t.title);
        talk.speakers = {QString::fromUtf8(t.speaker)};
        talk.talkMinutes = t.talk;
        talk.discussionMinutes = t.discussion;
        p.talks.append(talk);
    }
    p.talks[2].cancelled = true;
    p.talks[0].actualStart = QDateTime(QDate::currentDate(), QTime(13, 2));
    p.talks[0].actualSeconds = 16 * 60 + 20;
    return p;
}

// Side by side at one height, with a white gap between.
QImage sideBySide(const QList<QImage> &pictures, int height)
{
    QList<QImage> scaled;
    int width = 0;
    for (const QImage &p : pictures) {
        scaled.append(p.scaledToHeight(height, Qt::SmoothTransformation));
        width += scaled.last().width() + 24;
    }
    QImage all(width - 24, height, QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter painter(&all);
    int x = 0;
    for (const QImage &p : scaled) {
        painter.drawImage(x, 0, p);
        x += p.width() + 24;
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return fail("usage: web-pictures FOLDER");
    // Before the window's fixture moves to a folder of its own.
    const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    if (!folder.exists())
        return fail("the folder does not exist");
    prepareApplication();
    provideWebSharing();
    Chromium browser;
    const QString error = browser.start(QSize(1024, 640));
    if (!error.isEmpty())
        return fail(qPrintable(error));

    FormFixture f;
    const quint16 port = freeLoopbackPort();
    writeWebOptions(QDir(f.dir()).filePath(QStringLiteral("Tavrin-options.ini")), true, port);
    Form1 &form = f.start(1024, 640);
    WebSwitch web(&form, f.dir());
    Session session;
    SpeakerMessage message;
    web.attachProgramme(&session, &message, [&session] { return session.setCurrent(session.nextIndex()); });
    web.startAtLaunch(std::nullopt);
    if (!web.isOn())
        return fail("the browser view did not start");
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    f.typeInto("Text1", QStringLiteral("1"), true);
    f.click("Command1");
    f.ticks(75);

    browser.setViewport(QSize(390, 844), 2.0);
    if (!browser.navigate(base + QLatin1Char('/')) || !pageShowsWindow(browser, f))
        return fail("the view page does not show the window's clock");
    const QString phoneFile = folder.filePath(QStringLiteral("web-phone.png"));
    if (!browser.screenshot(phoneFile))
        return fail("no screenshot of the view page");
    // The window and, beside it at the same height, the phone.
    const QImage window = f.form().grab().toImage();
    const QImage phone = QImage(phoneFile).scaledToHeight(window.height(), Qt::SmoothTransformation);
    QFile::remove(phoneFile);
    QImage both(window.width() + 24 + phone.width(), window.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, window);
    p.drawImage(window.width() + 24, 0, phone);
    p.end();
    if (!both.save(folder.filePath(QStringLiteral("web-view.png"))))
        return fail("web-view.png could not be written");

    browser.setViewport(QSize(390, 844), 2.0);
    if (!browser.navigate(base + sharingOf(web)->service()->remotePath())
        || !browser.waitFor(PageButtons, windowButtons(f)))
        return fail("the remote page does not show the window's buttons");
    if (!browser.screenshot(folder.filePath(QStringLiteral("web-remote.png"))))
        return fail("no screenshot of the remote page");
    if (!sharingOf(web)->addresses()->grab().save(folder.filePath(QStringLiteral("web-addresses.png"))))
        return fail("web-addresses.png could not be written");

    // The session's second talk, with a message up, at twenty past one.
    session.setClock([] { return QDateTime(QDate::currentDate(), QTime(13, 20)); });
    session.load(sampleSession(JapaneseTalks, QStringLiteral("一般講演 B-2 流体力学"), QStringLiteral("第 2 会場")), QString());
    session.setCurrent(1);
    message.show(SpeakerMessage::presets().value(1));
    QTemporaryDir shots;
    const auto shoot = [&](QSize viewport, double scale, const QString &path, const QString &ready) {
        browser.setViewport(viewport, scale);
        const QString file = shots.filePath(QString::number(qHash(path)) + QStringLiteral(".png"));
        if (!browser.navigate(base + path) || !browser.waitFor(ready, true, 10000))
            return QImage();
        QTest::qWait(2500); // past the message's flashing
        return browser.screenshot(file) ? QImage(file) : QImage();
    };
    const QString named = QStringLiteral("document.body.dataset.talk !== undefined && document.body.dataset.talk !== ''");
    const QList<QImage> programme{
        shoot(QSize(1024, 640), 1.0, QStringLiteral("/"), named),
        shoot(QSize(390, 844), 2.0, sharingOf(web)->service()->remotePath(), named),
        shoot(QSize(390, 844), 2.0, WebService::programmePath(), QStringLiteral("document.body.dataset.talks === '5'"))};
    if (std::any_of(programme.begin(), programme.end(), [](const QImage &i) { return i.isNull(); }))
        return fail("no screenshot of the session's pages");
    if (!sideBySide(programme, 640).save(folder.filePath(QStringLiteral("web-programme.png"))))
        return fail("web-programme.png could not be written");

    // An international session: its programme and the chair's message as
    // written, the pages' own texts in English.
    setInterfaceLanguage(Language::English);
    session.load(sampleSession(EnglishTalks, QStringLiteral("B-2 Fluid dynamics"), QStringLiteral("Room 2")), QString());
    session.setCurrent(1);
    message.show(QStringLiteral("Please wrap up"));
    const QString english = QStringLiteral("document.documentElement.lang === 'en' && ");
    const QList<QImage> inEnglish{
        shoot(QSize(1024, 640), 1.0, QStringLiteral("/"), english + named),
        shoot(QSize(390, 844), 2.0, sharingOf(web)->service()->remotePath(), english + named),
        shoot(QSize(390, 844), 2.0, WebService::programmePath(), english + QStringLiteral("document.body.dataset.talks === '5'"))};
    setInterfaceLanguage(Language::Japanese);
    if (std::any_of(inEnglish.begin(), inEnglish.end(), [](const QImage &i) { return i.isNull(); }))
        return fail("no screenshot of the pages in English");
    if (!sideBySide(inEnglish, 640).save(folder.filePath(QStringLiteral("web-view-en.png"))))
        return fail("web-view-en.png could not be written");
    std::printf("web-pictures: web-view.png, web-remote.png, web-addresses.png, web-programme.png and "
                "web-view-en.png in %s\n",
                qPrintable(QDir::toNativeSeparators(folder.path())));
    return 0;
}
