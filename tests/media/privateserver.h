#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A PulseAudio server of this test's own, with the null sink "bells", that
// the test may kill and start again. The process's PULSE_SERVER points at it
// before anything in the process talks to a sound server.
class PrivateServer
{
public:
    bool start()
    {
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("-n"), QStringLiteral("--log-level=error"),
                        QStringLiteral("--load=module-null-sink sink_name=bells"),
                        QStringLiteral("--load=module-native-protocol-unix")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (pactl({QStringLiteral("info")}))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    void kill()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    static bool pactl(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(1000);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString path() const { return m_dir.path(); }
    qint64 processId() const { return m_daemon.processId(); }

    // Points this process's sound at the server, before anything in it has
    // talked to one.
    void useForThisProcess() const
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path()));
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(path()) + "/pulse/native");
        qputenv("PULSE_SINK", "bells");
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

