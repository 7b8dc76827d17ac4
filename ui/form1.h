#pragma once

#include "boottimeclock.h"
#include "clockface.h"
#include "refresh.h"
#include "runcontrol.h"
#include "runningtime.h"
#include "settingsfile.h"
#include "timerstate.h"
#include "toolkit.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class CommonDialog;
class MMControl;
class ScreenSaverInhibitor;
class QMessageBox;

// The timer's one window. It owns the TimerState and every control, and its
// handlers forward each event to the rules of the clock and show the result.
// The run state lives only in the captions of Command1 and Command3 and in sw.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    // The running time is read from `clock`, which must outlive the window;
    // tests pass one they move by hand.
    explicit Form1(const SteadyClock &clock, QWidget *parent = nullptr);
    ~Form1() override;

    const TimerState &state() const { return m_state; }

    // What the window shows, for every other view of the clock.
    ClockSource *clockSource() const { return m_source; }
    // A press from a key or a remote: the very click the mouse gives.
    void press(RunButton button);
    // The help, as the "?" button opens it.
    void pressHelp();

    QString helpFilePath() const;

    // Types the minutes into Text1 and Text2 and confirms them as the chair's
    // Enter does, through TimeCal with all its rules and hints. False when
    // TimeCal refused them (the boxes then show the refusal as for typing).
    bool enterMinutes(int talkMinutes, int discussionMinutes);

    // Handlers, public so tests can drive the clock without waiting for time.
    void Timer1_Timer();
    void Form_Resize();

signals:
    // Exit has saved the settings and closed the bells.
    void programEnded();
    // Form_Resize has placed the clock, the banners and the check boxes:
    // a view beside them (the programme's strip) follows.
    void laidOut();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // With no clock given, the running time is read from m_bootTime.
    Form1(const SteadyClock *clock, QWidget *parent);
    void createControls();
    void createEntryRow();
    void createButtons();
    void createClockAndBanners();
    void createOptions();
    // Sets every fixed text in the interface's language, and the texts that
    // follow the state as the state gives them; the run state stays.
    void retranslate();
    void setFocusOrder();
    void connectHandlers();

    void Form_Load();
    void Command1_Click();
    void Command3_Click();
    void Command4_Click();
    void Command2_Click();
    void text1_click();
    void text2_click();
    void Text1_KeyPress(Int16 &keyAscii);
    void Text2_KeyPress(Int16 &keyAscii);
    void TimeCal();
    void Check1_Click();
    void Check2_Click();
    void Label15_Click();
    void DrawTime();
    void Helpon();

    // Shows what one refresh decided: colour, text, banners, caption. The
    // caller rings its bell.
    void showRefresh(const Refresh &r);
    // Shows the seconds of a catch-up in order, then rings its bells and
    // publishes once. Does nothing for an empty one.
    void showCatchUp(const CatchUp &c);
    // Lays the window out again when the clock's text is no longer `before`
    // characters long.
    void followClockLength(qsizetype before);
    // Start and Continue begin a new running time when they set sw.
    void followRunningTime(Int16 swBefore);
    // Hands what the window shows now to the clock source.
    void publish();

    void ring(int bell);
    MMControl *channel(int n) const;
    RunPanel runPanel() const;
    void applyRunPanel(const RunPanel &panel);
    void showBanners(const BannerVisibility &banners);
    BannerVisibility shownBanners() const;
    void refuseEntry(bool markTalk, bool markDiscussion, const char *hint);
    void showEntryHint(const char *hint);
    void fitEntryHint();
    void showBellsSilentText();
    void acceptEntry();
    void showNotice(const QString &objectName, const QString &text);
    void showNoticeAfterOpenOne(const QString &objectName, const QString &text);
    void noticeSilentBells(const QString &why);
    void showBellsAudibility();
    void keepScreenAwakeWhileRunning();
    void layOutOnceShown(int roundsLeft);

    TimerState m_state;
    BootTimeClock m_bootTime; // the clock unless the window was given one
    RunningTime m_runningTime;
    LoadResult m_loaded;
    QString m_helpFile;
    QString m_startDirectory; // Dir1's path, taken when the window is created
    BgrColour m_clockColour = Green;
    QSize m_laidOutSize;         // the size Form_Resize last laid out
    bool m_layoutPutOff = false; // a first layout waits for the show to settle

    Frame *Frame1 = nullptr;
    TextBox *Text1 = nullptr;
    TextBox *Text2 = nullptr;
    TextBox *Text4 = nullptr;
    Label *Label1 = nullptr;
    Label *Label2 = nullptr;
    Label *Label4 = nullptr;
    Label *Label5 = nullptr;
    Label *Label7 = nullptr;
    Label *Label8 = nullptr;
    Label *Label10 = nullptr;
    Label *Label12 = nullptr;
    Label *EntryHint = nullptr;
    Label *BellsSilent = nullptr;
    Button *Command1 = nullptr;
    Button *Command3 = nullptr;
    Button *Command2 = nullptr;
    Button *Command4 = nullptr;
    Label *Label3 = nullptr;
    Label *Label17 = nullptr;
    Label *Label9 = nullptr;
    Label *Label15 = nullptr;
    CheckBox *Check1 = nullptr;
    CheckBox *Check2 = nullptr;
    QTimer *Timer1 = nullptr;
    MMControl *MMControl1 = nullptr;
    MMControl *MMControl2 = nullptr;
    MMControl *MMControl3 = nullptr;
    CommonDialog *CommonDialog1 = nullptr;
    QPointer<QMessageBox> m_notice;
    const char *m_entryHint = nullptr; // the hint EntryHint shows, untranslated
    bool m_silentBellsNoticed = false;
    ScreenSaverInhibitor *m_screenSaver = nullptr;
    ClockSource *m_source = nullptr;
};
