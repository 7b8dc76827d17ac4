#pragma once

#include "clockface.h"
#include "programme.h"
#include "schedulexml.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;
class WordedButtonBox;

// Where the chair picks the slot of a schedule XML that becomes the
// programme: the day, the room (those of that day), the hours (a session
// found by its breaks, the whole day, or any range) and how each event's
// length is split into talk and discussion, with the talks of the slot shown
// as they will be. It never waits on the clock: show it with showBeside()
// (or show()/open()), never exec(), and take the choice from chosen().
class ScheduleDialog : public QDialog
{
    Q_OBJECT

public:
    // `defaultSharePercent` is the discussion's share of each event to begin
    // with (the options' default); `mainWindow` is the timer's window, the
    // dialog's parent, beside which it stands.
    ScheduleDialog(const Schedule &schedule, int defaultSharePercent, QWidget *mainWindow);

    // Shown without modality beside the main window, where it covers none of
    // its clock, banners or controls; when there is no such place (a
    // maximised window), in the screen's corner that covers the least of the
    // clock and then of the controls. Standing over the clock, it gets out of
    // the way (minimised) when the clock starts, and is back when the clock
    // is ready again.
    void showBeside();
    bool coversClock() const;

    // The slot as it stands now, as chosen() would give it.
    ProgrammeRead slot() const;
    DiscussionSplit split() const;
    QSize sizeHint() const override;

signals:
    // The chair took the slot: its talks, each with its planned start and its
    // minutes already split, and the split that gave them. Emitted once, just
    // before the dialog is accepted (and so hidden); never for an empty slot.
    // A cancelled dialog emits only rejected(). A slot of it may close the
    // dialog or deleteLater() it, but must not delete it there and then.
    void chosen(const Programme &programme, const DiscussionSplit &split);

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void retranslateFixed();
    void nameDays();
    void nameRooms();
    void nameSessions();
    void fillRooms();
    void fillSessions();
    void sessionPicked();
    void hoursEdited();
    void refresh();
    bool placeWhereFree();
    void placeOverLeastClock();
    void followRun(RunState run);

    Schedule m_schedule;
    QWidget *m_mainWindow;
    QComboBox *m_day;
    QComboBox *m_room;
    QComboBox *m_session;
    QTimeEdit *m_from;
    QTimeEdit *m_to;
    QRadioButton *m_share;
    QSpinBox *m_percent;
    QRadioButton *m_fixed;
    QSpinBox *m_minutes;
    QTreeWidget *m_preview;
    QLabel *m_error;
    QLabel *m_dayLabel;
    QLabel *m_roomLabel;
    QLabel *m_hoursLabel;
    QLabel *m_hoursTo;
    QLabel *m_splitLabel;
    WordedButtonBox *m_buttons;
    bool m_settingHours = false;
    RunState m_run = RunState::Ready;
    bool m_putAway = false;
};
