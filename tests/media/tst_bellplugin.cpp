#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

#include "bell.h"
#include "mmcontrol.h"
#include "plugins.h"
#include "soundprobe.h"

using namespace soundprobe;

// A bell channel with its output from the built plug-in file, loaded as the
// program loads it: the channels themselves map no sound library, the
// plug-in does, and a ring through it is heard at the sink.
class TestBellPlugin : public QObject
{
    Q_OBJECT

private slots:
    void ringsThroughTheLoadedPlugin();
};

namespace {

bool soundLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpulse");
}

} // namespace

void TestBellPlugin::ringsThroughTheLoadedPlugin()
{
    TAVRIN_REQUIRE_SOUND_SERVER();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav(file, sine(1000, 0.3, 0.5)));
    MonitorRecorder recorder;
    QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));

    MMControl channel;
    channel.setFileName(file);
    channel.setCommand(QStringLiteral("Open"));
    QTRY_VERIFY(channel.isLoaded());
    QVERIFY(!soundLibraryMapped());

    QLibrary plugin(QStringLiteral(TAVRIN_BELLS_PLUGIN));
    QVERIFY2(plugin.load(), qPrintable(plugin.errorString()));
    const QFunctionPointer open = plugin.resolve(bells::OpenEntry);
    QVERIFY(open);
    plugins::provide(bells::Plugin, bells::OpenEntry, open);
    QVERIFY(soundLibraryMapped());

    QSignalSpy unavailable(&channel, &MMControl::outputUnavailable);
    const qsizetype mark = recorder.mark();
    channel.setCommand(QStringLiteral("Play"));
    QTest::qWait(600);
    const QVector<qint16> rec = recorder.since(mark);
    const qsizetype start = firstAbove(rec, 0, 300);
    QVERIFY2(start >= 0, "nothing was heard");
    QVERIFY(goertzel(rec, start, SampleRate / 20, 1000) > 0.02);
    QCOMPARE(unavailable.count(), 0);
}

QTEST_GUILESS_MAIN(TestBellPlugin)
#include "tst_bellplugin.moc"
