#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ConferencePart;
class Form1;
class QAction;
class QMenu;
class QMessageBox;
class Session;

// The program's side of the conference link: its entries in the room's
// menu, which look the same before the link is loaded, and the link itself
// (ConferencePart, in the plug-in "tavrin-conference"), loaded the first
// time the room joins or the overview opens. When the plug-in cannot be had,
// a notice says so beside the clock and the clock runs on.
class ConferenceSwitch : public QObject
{
    Q_OBJECT

public:
    // The options file is the one in `startDirectory`, as for the room.
    ConferenceSwitch(Form1 *form, const QString &startDirectory);
    ~ConferenceSwitch() override;

    // The session whose talks the room tells the conference; before the
    // link is first loaded. Without it the room tells its clock alone.
    void attachProgramme(const Session *session);
    // The three entries, after those already in `menu`.
    void addMenuEntries(QMenu *menu);
    // At start-up: joins with `settingsFile` (--conference=FILE) when given,
    // else when the options file's [conference] says enabled=true. Loads
    // nothing otherwise.
    void joinAtLaunch(const QString &settingsFile);
    void showJoinWindow();
    void leave();
    // With the settings of `settingsFile`, else of the options file.
    void openOverview(const QString &settingsFile);

    bool isJoined() const;
    // The link once loaded, else null.
    ConferencePart *part() const { return m_part.get(); }

private:
    ConferencePart *load();
    void retranslate();
    void refreshMenu();
    void tell(const QString &text);

    QPointer<Form1> m_form;
    QString m_startDirectory;
    QPointer<const Session> m_session;
    std::unique_ptr<ConferencePart> m_part;
    QPointer<QMessageBox> m_notice;
    QAction *m_joinAction = nullptr;
    QAction *m_leaveAction = nullptr;
    QAction *m_overviewAction = nullptr;
};

// `tavrin --overview=FILE`: the overview window alone, without the timer's
// window and without its settings file. Returns the program's exit code:
// 1 when the window could not be opened, once the notice saying why is closed.
int runOverviewAlone(const QString &settingsFile);
