#pragma once

#include "conferencepart.h"
#include "conferencesettings.h"
#include "mqttlink.h"
#include "options.h"
#include "roomstate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ConferenceJoinWindow;
class ConferenceMark;
class QMessageBox;
class RoomPublisher;

// A room's part in the conference, in the plug-in: the link to the broker
// and what the room publishes on it, the mark of the connection in the
// timer's window, one notice when the broker refuses the room, the notices
// of the organisers for the chair, the join window and the overview. The
// timer's clock is only read; nothing here can stop or delay it.
class ConferenceLink : public QObject, public ConferencePart
{
    Q_OBJECT

public:
    explicit ConferenceLink(const ConferenceHost &host);
    ~ConferenceLink() override;

    void joinAtLaunch(const QString &settingsFile) override;
    void showJoinWindow() override;
    void leave() override;
    bool isJoined() const override;
    void openOverview(const QString &settingsFile) override;

    MqttLink *link() const { return m_link.get(); }
    ConferenceMark *mark() const;
    ConferenceJoinWindow *joinWindow() const;

private:
    // Empty when joined; else what was wrong, for the chair.
    QString join(const ConferenceSettings &settings);
    QString joinWithFile(const QString &path);
    void joinFromWindow(const ConferenceSettings &settings);
    QString remember(const ConferenceSettings &settings);
    void disconnectLink();
    void followStatus(const LinkStatus &status);
    void followRefusal(const QString &topic, const QString &why);
    void showOrganisersNotice(const RoomNotice &notice);
    void tell(const QString &text);
    void followRun(const ClockFace &face);

    ConferenceHost m_host;
    OptionsFile m_file;
    ConferenceSettings m_settings;
    std::unique_ptr<MqttLink> m_link;
    RoomPublisher *m_publisher = nullptr;
    QPointer<ConferenceMark> m_mark; // the timer window's child, gone with it
    QPointer<ConferenceJoinWindow> m_joinWindow;
    QPointer<QMessageBox> m_notice;
    QPointer<QMessageBox> m_organisersNotice;
    QPointer<QWidget> m_overview;
    bool m_overviewPutAway = false;
    bool m_refusalTold = false;
};

// A new link for the host: what the plug-in's entry gives (an OpenConferencePart).
ConferencePart *openConferenceLink(const ConferenceHost &host);
