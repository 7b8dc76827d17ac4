#pragma once

#include "conferencesettings.h"
#include "mqttlink.h"
#include "overviewface.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class OverviewGrid;
class OverviewModel;
class OverviewPageFeed;
class QLabel;
class QLineEdit;
class QPushButton;
class WebService;

// The organisers' screen: every room of the conference as a tile, from the
// rooms' retained states on the broker, which this window only reads. It
// sends a short notice to the chair of one room, or of every room, at most
// one per room in ten seconds. Its browser view serves the same grid to any
// screen in the office. Nothing here waits for the network: the link runs
// on a thread of its own and hands over what arrives.
class OverviewWindow : public QWidget
{
    Q_OBJECT

public:
    OverviewWindow(const ConferenceSettings &settings, const QByteArray &password, QWidget *parent = nullptr);
    ~OverviewWindow() override;

    OverviewModel *model() const { return m_model; }
    OverviewGrid *grid() const { return m_grid; }
    MqttLink *link() const { return m_link; }
    WebService *webService() const { return m_web; }
    // The addresses of the browser view, while it is on.
    QStringList webAddresses() const { return m_webAddresses; }

    // Sends the notice field's text to the selected room, or to every room
    // when none is selected, as the button 送信 does; the result stands in
    // the window's notice line.
    void sendNotice();
    // The browser view on or off, as its button does; `port` 0 takes a
    // free one.
    bool setWebOn(bool on, quint16 port = DefaultWebPort);

    static constexpr quint16 DefaultWebPort = 8090;
    static constexpr int AgeIntervalMs = 1000;
    // Rooms' changes within this are handed over by the link together and
    // shown on their tiles in one paint: 200 rooms ticking across the
    // second cost some 25 wake-ups and paints, not 200.
    static constexpr int TileBatchMs = 40;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showResult(const std::function<QString()> &wording);
    void showWebAddresses();
    void onReceived(const QString &topic, const QByteArray &payload);
    void onLinkStatus(const LinkStatus &status);
    void onTileChanged(int index);
    void onTilesChanged();
    void showChangedTiles();
    void onSelection(const QString &room);
    void onNoticeEdited();
    void age();
    void showStatus();
    void pushPage();
    QList<TileFace> faces() const;
    qint64 now() const { return m_clock.elapsed(); }

    ConferenceSettings m_settings;
    QElapsedTimer m_clock;
    OverviewModel *m_model = nullptr;
    MqttLink *m_link = nullptr;
    OverviewGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_target = nullptr;
    QLineEdit *m_noticeText = nullptr;
    QLabel *m_noticeCount = nullptr;
    QPushButton *m_allRooms = nullptr;
    QPushButton *m_send = nullptr;
    QLabel *m_noticeResult = nullptr;
    QPushButton *m_webButton = nullptr;
    QLabel *m_webAddress = nullptr;
    QTimer m_ageTimer;
    QTimer m_pageTimer;
    QTimer m_tileTimer;
    QList<bool> m_changedTiles; // by index, the model's changes not shown yet
    LinkStatus m_linkStatus;
    QString m_linkText;
    // The notice line's text, worded again when the language changes.
    std::function<QString()> m_resultWording;
    NoticeLimiter m_limiter;
    quint64 m_noticeSerial = 0;
    WebService *m_web = nullptr;
    OverviewPageFeed *m_feed = nullptr;
    QStringList m_webAddresses;
};
