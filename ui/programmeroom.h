#pragma once

#include "session.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class ConferenceRoom;
class Form1;
class QAction;
class QFileDialog;
class QMenu;
class QMessageBox;
class QMimeData;
class ProgrammeWindow;
class QThread;
class RunWatch;
class ScheduleDialog;
class SpeakerMessage;
class TalkLog;
struct ProgrammeFileRead;
struct ScheduleRead;
struct TalkNames;

// What a session's programme adds around the timer's window: the programme
// itself (opened from the menu, dropped on the window, named on the command
// line, or "Tavrin-programme.csv" in the start folder), the current talk put
// into the minute boxes, next and previous talk, the strip under the banners,
// the speaker screen's line, the programme window and the message to the
// speaker. With no programme loaded, every key, button and menu of the
// window behaves exactly as without it.
class ProgrammeRoom : public QObject
{
    Q_OBJECT

public:
    ProgrammeRoom(Form1 *form, ConferenceRoom *room, const QString &startDirectory, QObject *parent = nullptr);
    ~ProgrammeRoom() override;

    Session *session() const { return m_session; }
    SpeakerMessage *message() const { return m_message; }

    // At start-up, once the window is shown: the file named on the command
    // line, else "Tavrin-programme.csv" in the start folder when there is one.
    void openAtLaunch(const QString &commandLineFile);
    // From the menu, a drop or the command line. A schedule XML asks for the
    // slot first. On any error a notice says why and the programme shown
    // before stays; false then. A large file is read on a thread of its own
    // and taken when read: true then, and any error is told when known.
    bool open(const QString &path);
    // The file dialog of the menu entry, beside the clock, which runs on.
    void chooseFile();

    // Makes a talk current: its minutes go into Text1 and Text2 as if typed
    // and confirmed. Only while the clock is in Ready; otherwise, or for a
    // talk that cannot be made current, refused with a one-line hint.
    bool makeCurrent(int index);
    bool nextTalk();
    bool previousTalk();

    // The chair's keys for the programme (see ChairKeys). False, doing
    // nothing, with no programme loaded, so the key goes on as without one.
    bool stepKey(bool next);
    // PageUp in Ready: once the current talk has been held, the next one.
    void stepAfterHeldTalk();

    // Where the running time and the time of day come from; the system's
    // clocks unless a test sets its own.
    void setClocks(std::function<qint64()> monotonic, Session::LocalNow now);

signals:
    // A one-line hint for the chair (a refused step, say), shown briefly.
    void hint(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The talk whose minutes went into the boxes last.
    struct Entered
    {
        int index = -1;
        QString code;
        QString title;
        QStringList speakers;
        int talkMinutes = 0;
        int discussionMinutes = 0;
    };

    void buildMenu();
    void retranslate();
    void nameFileDialog(QFileDialog *dialog);
    void refreshMenu();
    void showProgrammeWindow();
    bool isReady() const;
    // Tells why no talk can be made current now (no programme, a run on).
    bool refusesStep();
    bool take(const ProgrammeFileRead &read, const QString &absolute);
    void load(const Programme &programme, const QString &path);
    void openSchedule(const ScheduleRead &schedule, const QString &path);
    void refuseFile(const QString &text);
    void enterCurrentWhenReady();
    bool currentIsEntered() const;
    void programmeChanged();
    TalkNames namesOfTheTalkTimed() const;
    void runStarted();
    void runEnded(bool reset);
    QString startFolder() const;
    void keepFileDialogOffTheClock(bool running);
    static QString droppedFile(const QMimeData *mime);

    Form1 *m_form;
    ConferenceRoom *m_room;
    QString m_startDirectory;
    Session *m_session;
    SpeakerMessage *m_message;
    RunWatch *m_runs;
    QPointer<TalkLog> m_log;
    QPointer<QMessageBox> m_notice;
    QPointer<QFileDialog> m_fileDialog;
    QPointer<ScheduleDialog> m_scheduleDialog;
    QPointer<ProgrammeWindow> m_window;
    QAction *m_openAction = nullptr;
    QAction *m_windowAction = nullptr;
    QAction *m_nextAction = nullptr;
    QAction *m_previousAction = nullptr;
    QString m_lastFile;     // [programme] file
    int m_discussionShare;  // [programme] discussion
    Entered m_entered;
    // The current talk's first start as it was when this run began: the run
    // is the talk's while the current talk still has it.
    std::optional<QDateTime> m_runTalkStart;
    bool m_enterQueued = false;
    quint64 m_reads = 0; // files opened so far
    QList<QPointer<QThread>> m_readers;
    bool m_fileDialogPutAway = false;
};
