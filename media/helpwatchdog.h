#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Bounds the work a help page can cause: when the viewer's event loop has not
// come round for the time limit (a page whose layout would take minutes),
// the viewer gives up on that page. It starts afresh as the same process,
// told which pages took too long, and shows a message for them instead.
class HelpWatchdog : public QObject
{
    Q_OBJECT

public:
    static constexpr int LimitMs = 8000;

    explicit HelpWatchdog(QObject *parent = nullptr);
    ~HelpWatchdog() override;

    // The pages an earlier run of this process gave up on; read once.
    static QStringList pagesThatTookTooLong();

    // The page the viewer starts to show, or shows; it is the one given up
    // on if the viewer stalls.
    void setPage(const QString &path);

private:
    void watch();
    [[noreturn]] void giveUp();

    QTimer m_beat;
    std::atomic<qint64> m_lastBeat;
    std::atomic<bool> m_stop{false};
    std::mutex m_pageLock;
    QString m_page;
    QStringList m_given;
    std::vector<std::string> m_arguments; // this process's command line, to start afresh
    std::thread m_thread;
};
