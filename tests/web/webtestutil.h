#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTextStream>

#include <algorithm>

// A loopback port that nothing listens on at the moment of asking.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The options file as a user would write it, binding to loopback only.
inline void writeWebOptions(const QString &path, bool enabled, quint16 port)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream(&f) << "[web]\nenabled=" << (enabled ? "true" : "false") << "\nport=" << port
                    << "\naddress=127.0.0.1\n";
}

// The first Japanese character of `text` (kana, kanji, Japanese and
// full-width punctuation) with what stands around it; empty when none.
inline QString japaneseIn(const QString &text)
{
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    const qsizetype at = text.indexOf(japanese);
    return at < 0 ? QString() : text.mid(std::max<qsizetype>(0, at - 30), 60);
}
