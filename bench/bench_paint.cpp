// Cost of a tick: thread CPU time of one running refresh of the real window
// plus the repaint, through the window's backing store, of the clock and of
// the banner under it, at three window sizes, interleaved
// with a plain QLabel window that shows the same text in the same font. Also the cost of a resize layout at the largest size,
// and at 1920x1080 the tick with the speaker screen open beside the window at
// the same size, both repainted, interleaved with the window alone; and the
// tick of a window with a session's programme loaded and its strip shown,
// interleaved with the window alone.

#include "benchutil.h"

#include "application.h"
#include "form1.h"
#include "programmestrip.h"
#include "session.h"
#include "speakermessage.h"
#include "speakerscreen.h"

#include <cstdio>
#include <functional>
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString shownText(int n)
{
    return QString::asprintf("%02d:%02d", (n % 3600) / 60, n % 60);
}

// Waits until every watched window has painted and flushed its next frame,
// which the event loop does for whatever the widgets marked dirty.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(const QList<QWidget *> &windows)
        : m_windows(windows)
    {
        for (QWidget *w : windows)
            w->installEventFilter(this);
    }

    bool waitForFrame()
    {
        m_framed.clear();
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return m_framed.size() == m_windows.size();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || !m_loop)
            return false;
        watched->event(event);
        m_framed.insert(watched);
        if (m_framed.size() == m_windows.size())
            m_loop->quit();
        return true;
    }

private:
    QList<QWidget *> m_windows;
    QSet<QObject *> m_framed;
    QEventLoop *m_loop = nullptr;
};

// The baseline: one label window, green digits on black, sized to its text.
class PlainClock
{
public:
    explicit PlainClock(int width)
    {
        QFont font(QStringLiteral("IPAGothic"));
        font.setPointSizeF(width / 4.0);
        m_label.setFont(font);
        m_label.setAutoFillBackground(true);
        QPalette p = m_label.palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, Qt::green);
        m_label.setPalette(p);
        m_label.setText(shownText(0));
        m_label.resize(m_label.sizeHint());
        m_label.show();
        if (!QTest::qWaitForWindowExposed(&m_label))
            qFatal("the baseline label was never shown");
        m_frames = std::make_unique<FrameWatch>(QList<QWidget *>{&m_label});
    }

    bool tick(int n)
    {
        m_label.setText(shownText(n));
        return m_frames->waitForFrame();
    }

private:
    QLabel m_label;
    std::unique_ptr<FrameWatch> m_frames;
};

struct Costs
{
    QVector<double> form;
    QVector<double> plain;
};

double elapsedUs(const std::function<void()> &work)
{
    const std::int64_t t0 = bench::threadCpuNs();
    work();
    return double(bench::threadCpuNs() - t0) / 1e3;
}

Costs measureTicks(Form1 &form, int ticks)
{
    auto *banner = form.findChild<QWidget *>(QStringLiteral("Label17"));
    FrameWatch frames({&form});
    PlainClock plain(form.width());
    Costs costs;
    bool painted = true;
    for (int i = 0; i < ticks; ++i) {
        costs.form.append(elapsedUs([&] {
            form.Timer1_Timer();
            banner->update();
            painted &= frames.waitForFrame();
        }));
        costs.plain.append(elapsedUs([&] { painted &= plain.tick(i + 1); }));
    }
    if (!painted)
        qFatal("a tick was never painted");
    return costs;
}

void pressStart(Form1 &form)
{
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
}

// One tick of the window alone against one of a second window with the
// speaker screen beside it, all three at the same size, interleaved; a frame
// ends when every window of the tick has painted.
Costs measureSpeakerTicks(Form1 &alone, int ticks)
{
    Form1 form;
    form.resize(alone.size());
    form.show();
    SpeakerScreen speaker(form.clockSource());
    speaker.showAsWindow();
    speaker.resize(alone.size());
    if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowExposed(&speaker)
        || form.size() != alone.size() || speaker.size() != alone.size())
        qFatal("the second window or the speaker screen was never shown at the size");
    pressStart(form);
    const auto banner = [](QWidget *w) { return w->findChild<QWidget *>(QStringLiteral("Label17")); };
    FrameWatch one({&alone});
    FrameWatch both({&form, &speaker});
    Costs costs; // form: with the speaker screen; plain: the window alone
    bool painted = true;
    for (int i = 0; i < ticks; ++i) {
        costs.form.append(elapsedUs([&] {
            form.Timer1_Timer();
            banner(&form)->update();
            banner(&speaker)->update();
            painted &= both.waitForFrame();
        }));
        costs.plain.append(elapsedUs([&] {
            alone.Timer1_Timer();
            banner(&alone)->update();
            painted &= one.waitForFrame();
        }));
    }
    if (!painted)
        qFatal("a tick was never painted");
    return costs;
}

Programme benchProgramme()
{
    Programme p;
    p.plannedStart = QTime(13, 0);
    for (int i = 0; i < 8; ++i) {
        Talk t;
        t.code = QStringLiteral("C-3-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        t.speakers = QStringList{QStringLiteral("発表 者%1").arg(i + 1)};
        t.title = QStringLiteral("学会発表の題目 その %1：長めの副題が付いていることもある").arg(i + 1);
        t.talkMinutes = 12;
        t.discussionMinutes = 3;
        p.talks << t;
    }
    return p;
}

// One tick of a second window with a programme loaded, the current talk
// started (so the pace line is up), a message to the speaker up and the
// strip showing it all, against one of the window alone, interleaved.
Costs measureStripTicks(Form1 &alone, int ticks)
{
    Form1 form;
    form.resize(alone.size());
    form.show();
    Session session;
    SpeakerMessage message;
    auto *strip = new ProgrammeStrip(&form);
    strip->follow(&session, &message);
    session.load(benchProgramme(), QString());
    session.currentStarted();
    message.show(QStringLiteral("まとめてください"));
    if (!QTest::qWaitForWindowExposed(&form) || form.size() != alone.size() || strip->isHidden())
        qFatal("the window with the strip was never shown at the size");
    pressStart(form);
    const auto banner = [](QWidget *w) { return w->findChild<QWidget *>(QStringLiteral("Label17")); };
    FrameWatch one({&alone});
    FrameWatch other({&form});
    Costs costs; // form: with the strip; plain: the window alone
    bool painted = true;
    const auto withStrip = [&] {
        costs.form.append(elapsedUs([&] {
            form.Timer1_Timer();
            banner(&form)->update();
            painted &= other.waitForFrame();
        }));
    };
    const auto without = [&] {
        costs.plain.append(elapsedUs([&] {
            alone.Timer1_Timer();
            banner(&alone)->update();
            painted &= one.waitForFrame();
        }));
    };
    // Each first every other tick, so neither gains from running second.
    for (int i = 0; i < ticks; ++i) {
        if (i % 2 == 0) {
            withStrip();
            without();
        } else {
            without();
            withStrip();
        }
    }
    if (!painted)
        qFatal("a tick was never painted");
    return costs;
}

// Sizes a pixel apart ending at `size`, so every layout sets font sizes not
// seen before; the resize event runs the window's layout.
Costs measureLayouts(Form1 &form, QSize size, int layouts)
{
    Costs costs;
    QLabel plain(QStringLiteral("00:00"));
    auto *clock = form.findChild<QWidget *>(QStringLiteral("Label3"));
    for (int i = layouts; i-- > 0;) {
        const QSize next = size - QSize(i, i);
        costs.form.append(elapsedUs([&] { form.resize(next); }));
        costs.plain.append(elapsedUs([&] {
            QFont font(QStringLiteral("IPAGothic"));
            font.setPointSizeF(next.width() / 4.0);
            plain.setFont(font);
            plain.resize(plain.sizeHint());
        }));
        if (clock->font().pointSizeF() != next.width() / 4.0)
            qFatal("the resize did not lay out the window at once");
    }
    return costs;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication();

    QCommandLineParser args;
    args.addOptions({{"ticks", "ticks per size", "n", "120"}});
    args.process(app);
    const int ticks = std::max(1, args.value("ticks").toInt());

    QTemporaryDir dir;
    if (!dir.isValid() || !bench::copyAssets(dir.path()))
        return 1;
    QDir::setCurrent(dir.path());

    bench::report(QStringLiteral("paint.ticks"), ticks);
    for (const QSize size : {QSize(632, 407), QSize(1920, 1080), QSize(3840, 2160)}) {
        Form1 form;
        form.show();
        form.resize(size);
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window was never shown");
        if (form.size() != size) {
            std::fprintf(stderr, "bench_paint: window refused %dx%d\n", size.width(), size.height());
            return 1;
        }
        pressStart(form);
        const Costs c = measureTicks(form, ticks);
        const QString suffix = QStringLiteral("_us.%1").arg(size.width());
        bench::report(QStringLiteral("paint.form") + suffix, bench::median(c.form));
        bench::report(QStringLiteral("paint.plain") + suffix, bench::median(c.plain));
        if (size.width() == 1920) {
            const Costs two = measureSpeakerTicks(form, ticks);
            bench::report(QStringLiteral("paint.speaker_us.1920"), bench::median(two.form));
            bench::report(QStringLiteral("paint.alone_us.1920"), bench::median(two.plain));
        }
        if (size.width() != 3840) {
            const Costs strip = measureStripTicks(form, ticks);
            bench::report(QStringLiteral("paint.strip") + suffix, bench::median(strip.form));
            bench::report(QStringLiteral("paint.nostrip") + suffix, bench::median(strip.plain));
        }
        if (size.width() == 3840) {
            const Costs l = measureLayouts(form, size, 21);
            bench::report(QStringLiteral("layout.form_us.3840"), bench::median(l.form));
            bench::report(QStringLiteral("layout.plain_us.3840"), bench::median(l.plain));
        }
    }
    return 0;
}
