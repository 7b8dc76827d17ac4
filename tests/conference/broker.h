#pragma once

// A real mosquitto broker for a test, on 127.0.0.1 and a free port, with a
// configuration, users, an ACL and (when asked) TLS certificates written by
// the test into a folder of its own. Started and stopped by the test; never
// the system's broker.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <unistd.h>

class TestBroker
{
public:
    struct User
    {
        QString name;
        QString password;
    };

    // `acl`: mosquitto's ACL file text ("user room-b\ntopic write tavrin/c/B/state\n...");
    // empty: every user may read and write everything.
    // `tls`: makes a CA, a server certificate for 127.0.0.1 and a second,
    // unrelated CA (for "wrong CA" tests), and listens with TLS.
    TestBroker(const QList<User> &users, const QString &acl = {}, bool tls = false, bool anonymous = false)
        : m_tls(tls)
    {
        m_ok = m_dir.isValid() && writeUsers(users) && (acl.isEmpty() || write("acl", acl.toUtf8()))
            && (!tls || makeCertificates());
        m_acl = !acl.isEmpty();
        m_anonymous = anonymous;
        m_port = freePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
    }
    ~TestBroker() { kill(); }

    bool ok() const { return m_ok; }
    quint16 port() const { return m_port; }
    QString folder() const { return m_dir.path(); }
    QString caFile() const { return m_dir.filePath("ca.crt"); }
    QString otherCaFile() const { return m_dir.filePath("other-ca.crt"); }
    QString log()
    {
        m_log += m_process.readAll();
        return QString::fromLocal8Bit(m_log);
    }

    // Starts the broker (again, on the same port) and waits until it takes
    // connections, at most 5 s.
    bool start()
    {
        if (!m_ok || m_process.state() != QProcess::NotRunning)
            return false;
        if (!write("mosquitto.conf", config()))
            return false;
        // Line-buffered, so that log() has every line up to now even when
        // the broker is killed (stdbuf execs the broker: the same process).
        m_process.start(QStringLiteral("stdbuf"),
                        {QStringLiteral("-oL"), QStringLiteral("mosquitto"), QStringLiteral("-c"), m_dir.filePath("mosquitto.conf")});
        if (!m_process.waitForStarted(3000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            if (probe.waitForConnected(200))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }
    // SIGKILL, and waits for it to be gone.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    // SIGSTOP / SIGCONT: the broker keeps its port and answers nothing.
    void pause() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // A settings file for a room or the overview, in the folder:
    // [conference] with this broker's host and port; `extra` lines are added.
    QString writeSettings(const QString &name, const QString &user, const QString &password,
                          const QStringList &extra = {})
    {
        QByteArray text = "[conference]\nhost=127.0.0.1\nport=" + QByteArray::number(m_port) + "\n";
        text += m_tls ? "tls=true\ncafile=" + caFile().toUtf8() + "\n" : "tls=false\nplain=true\n";
        if (!user.isEmpty())
            text += "user=" + user.toUtf8() + "\n";
        if (!password.isEmpty()) {
            const QString pw = m_dir.filePath(name + ".pw");
            write(name + ".pw", password.toUtf8() + "\n");
            QFile::setPermissions(pw, QFile::ReadOwner | QFile::WriteOwner);
            text += "passwordfile=" + pw.toUtf8() + "\n";
        }
        for (const QString &line : extra)
            text += line.toUtf8() + "\n";
        write(name, text);
        return m_dir.filePath(name);
    }

    static quint16 freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        return server.serverPort();
    }

private:
    bool write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            m_log += program.toLocal8Bit() + ": " + p.readAll();
        return ok;
    }
    bool writeUsers(const QList<User> &users)
    {
        if (!write("passwd", {}))
            return false;
        for (const User &u : users)
            if (!run(QStringLiteral("mosquitto_passwd"), {"-b", m_dir.filePath("passwd"), u.name, u.password}))
                return false;
        return true;
    }
    bool makeCertificates()
    {
        const QString d = m_dir.path();
        auto ca = [&](const QString &name) {
            return run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                   "/CN=" + name, "-keyout", d + "/" + name + ".key", "-out", d + "/" + name + ".crt"});
        };
        if (!ca("ca") || !ca("other-ca"))
            return false;
        write("server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        return run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                               d + "/server.key", "-out", d + "/server.csr"})
            && run("openssl", {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.crt", "-CAkey",
                               d + "/ca.key", "-CAcreateserial", "-days", "2", "-extfile", d + "/server.ext",
                               "-out", d + "/server.crt"});
    }
    QByteArray config() const
    {
        QByteArray c = "listener " + QByteArray::number(m_port) + " 127.0.0.1\n";
        c += "allow_anonymous " + QByteArray(m_anonymous ? "true" : "false") + "\n";
        c += "password_file " + m_dir.filePath("passwd").toUtf8() + "\n";
        if (m_acl)
            c += "acl_file " + m_dir.filePath("acl").toUtf8() + "\n";
        if (m_tls)
            c += "cafile " + caFile().toUtf8() + "\ncertfile " + m_dir.filePath("server.crt").toUtf8()
                + "\nkeyfile " + m_dir.filePath("server.key").toUtf8() + "\n";
        // As root the broker would become the user "mosquitto", who cannot
        // read this folder.
        if (::geteuid() == 0)
            c += "user root\n";
        c += "persistence false\nlog_dest stdout\nlog_type error\nlog_type warning\nlog_type notice\n";
        return c;
    }
    void signal(int sig)
    {
        if (m_process.state() != QProcess::NotRunning)
            ::kill(pid_t(m_process.processId()), sig);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
    bool m_ok = false;
    bool m_tls = false;
    bool m_acl = false;
    bool m_anonymous = false;
};
