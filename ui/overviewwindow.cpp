#include "overviewwindow.h"

#include "bindaddress.h"
#include "mqttlink.h"
#include "overviewfeed.h"
#include "overviewgrid.h"
#include "overviewmodel.h"
#include "roomstate.h"
#include "webservice.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

// What the browser page of the grid is sent: the window's own faces and
// status line, made when the page asks for them.
class OverviewPageFeed : public OverviewFeed
{
public:
    OverviewPageFeed(std::function<QByteArray()> make, QObject *parent)
        : OverviewFeed(parent)
        , m_make(std::move(make))
    {
    }
    QByteArray message() const override { return m_make(); }

private:
    std::function<QByteArray()> m_make;
};

namespace {

// Pushes to the page come at most this often, so that a hundred rooms
// ticking each second make a few messages a second, not a hundred.
constexpr int PagePushMs = 250;

QString linkText(const LinkStatus &status, bool plain)
{
    switch (status.state) {
    case LinkState::Off:
        return QStringLiteral("ブローカーに接続していません");
    case LinkState::Connecting:
        return QStringLiteral("ブローカーに接続しています…");
    case LinkState::Connected:
        return plain ? QStringLiteral("ブローカーに暗号化なしで接続中") : QStringLiteral("ブローカーに接続中");
    case LinkState::Waiting:
        return QStringLiteral("ブローカーに未接続（%1 秒後に再接続）").arg((status.nextTryInMs + 999) / 1000)
            + (status.detail.isEmpty() ? QString() : QStringLiteral("：") + status.detail);
    case LinkState::Refused:
    case LinkState::TlsFailed:
        break;
    }
    return QStringLiteral("ブローカーに接続できません（%1）")
        .arg(status.detail.isEmpty() ? QStringLiteral("接続を断られました") : status.detail);
}

QString randomHex()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

QString withoutControls(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text.trimmed();
}

void paintBlack(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

OverviewWindow::OverviewWindow(const ConferenceSettings &settings, const QByteArray &password, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("OverviewWindow"));
    setWindowTitle(QStringLiteral("会議全体の一覧 — %1").arg(settings.conference));
    setAttribute(Qt::WA_DeleteOnClose, false);
    paintBlack(this);
    m_clock.start();
    // Serials go on growing across runs, so that a room never takes a new
    // notice for one it has already shown.
    m_noticeSerial = quint64(QDateTime::currentMSecsSinceEpoch());

    m_model = new OverviewModel(settings.conference, this);
    m_grid = new OverviewGrid(this);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_grid, 1);

    auto *bar = new QWidget(this);
    paintBlack(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    m_target = new QLabel(bar);
    m_target->setObjectName(QStringLiteral("OverviewNoticeTarget"));
    m_target->setTextFormat(Qt::PlainText);
    auto *all = new QPushButton(QStringLiteral("全会場"), bar);
    all->setObjectName(QStringLiteral("OverviewAllRooms"));
    all->setFocusPolicy(Qt::NoFocus);
    m_noticeText = new QLineEdit(bar);
    m_noticeText->setObjectName(QStringLiteral("OverviewNoticeText"));
    m_noticeText->setPlaceholderText(QStringLiteral("会場の座長に送る短い連絡"));
    m_noticeCount = new QLabel(bar);
    m_noticeCount->setObjectName(QStringLiteral("OverviewNoticeCount"));
    m_send = new QPushButton(QStringLiteral("送信"), bar);
    m_send->setObjectName(QStringLiteral("OverviewSend"));
    m_webButton = new QPushButton(QStringLiteral("ブラウザ表示"), bar);
    m_webButton->setObjectName(QStringLiteral("OverviewWebButton"));
    m_webButton->setCheckable(true);
    m_webButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_target);
    row->addWidget(all);
    row->addWidget(m_noticeText, 1);
    row->addWidget(m_noticeCount);
    row->addWidget(m_send);
    row->addSpacing(16);
    row->addWidget(m_webButton);
    lay->addWidget(bar);

    m_noticeResult = new QLabel(this);
    m_noticeResult->setObjectName(QStringLiteral("OverviewNoticeResult"));
    m_noticeResult->setTextFormat(Qt::PlainText);
    m_noticeResult->setContentsMargins(8, 0, 8, 0);
    lay->addWidget(m_noticeResult);
    m_webAddress = new QLabel(this);
    m_webAddress->setObjectName(QStringLiteral("OverviewWebAddress"));
    m_webAddress->setTextFormat(Qt::PlainText);
    m_webAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_webAddress->setContentsMargins(8, 0, 8, 0);
    m_webAddress->hide();
    lay->addWidget(m_webAddress);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("OverviewStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setContentsMargins(8, 2, 8, 4);
    lay->addWidget(m_status);

    connect(m_model, &OverviewModel::tileChanged, this, &OverviewWindow::onTileChanged);
    connect(m_model, &OverviewModel::tilesChanged, this, &OverviewWindow::onTilesChanged);
    connect(m_grid, &OverviewGrid::selectionChanged, this, &OverviewWindow::onSelection);
    connect(all, &QPushButton::clicked, this, [this] { m_grid->selectRoom(QString()); });
    connect(m_send, &QPushButton::clicked, this, &OverviewWindow::sendNotice);
    connect(m_noticeText, &QLineEdit::returnPressed, this, &OverviewWindow::sendNotice);
    connect(m_noticeText, &QLineEdit::textChanged, this, &OverviewWindow::onNoticeEdited);
    connect(m_webButton, &QPushButton::toggled, this, [this](bool on) { setWebOn(on); });
    onSelection(QString());
    onNoticeEdited();

    m_ageTimer.setInterval(AgeIntervalMs);
    connect(&m_ageTimer, &QTimer::timeout, this, &OverviewWindow::age);
    m_ageTimer.start();
    // Right after the link's batch (or the ageing) that changed them.
    m_tileTimer.setSingleShot(true);
    m_tileTimer.setInterval(0);
    connect(&m_tileTimer, &QTimer::timeout, this, &OverviewWindow::showChangedTiles);
    m_pageTimer.setSingleShot(true);
    m_pageTimer.setInterval(PagePushMs);
    connect(&m_pageTimer, &QTimer::timeout, this, [this] {
        if (m_feed)
            emit m_feed->changed();
    });

    LinkOptions options;
    options.host = settings.host;
    options.port = settings.port;
    options.tls = settings.tls;
    options.caFile = settings.caFile;
    options.user = settings.user;
    options.password = password;
    options.clientId = QStringLiteral("tavrin-overview-") + randomHex();
    options.subscriptions = {allStatesFilter(settings.conference)};
    options.gatherMs = TileBatchMs;
    m_link = new MqttLink(options, this);
    connect(m_link, &MqttLink::received, this, &OverviewWindow::onReceived);
    connect(m_link, &MqttLink::statusChanged, this, &OverviewWindow::onLinkStatus);
    onLinkStatus(m_link->status());
    m_link->start();
}

OverviewWindow::~OverviewWindow()
{
    if (m_web)
        m_web->stop();
    if (m_link)
        m_link->stop();
}

void OverviewWindow::onReceived(const QString &topic, const QByteArray &payload)
{
    m_model->take(topic, payload, now());
}

void OverviewWindow::onLinkStatus(const LinkStatus &status)
{
    m_linkText = linkText(status, !m_settings.tls);
    showStatus();
}

void OverviewWindow::onTileChanged(int index)
{
    if (index < 0 || index >= m_model->tiles().size())
        return;
    if (m_changedTiles.size() <= index)
        m_changedTiles.resize(index + 1, false);
    m_changedTiles[index] = true;
    if (!m_tileTimer.isActive())
        m_tileTimer.start();
    pushPage();
}

void OverviewWindow::showChangedTiles()
{
    const QList<RoomTile> &tiles = m_model->tiles();
    for (int i = 0; i < m_changedTiles.size() && i < tiles.size(); ++i) {
        if (m_changedTiles[i])
            m_grid->setFace(i, tileFace(tiles[i]));
    }
    m_changedTiles.fill(false);
}

void OverviewWindow::onTilesChanged()
{
    // Every tile anew: nothing is left to show later.
    m_tileTimer.stop();
    m_changedTiles.fill(false);
    m_grid->setFaces(faces());
    showStatus();
    pushPage();
}

QList<TileFace> OverviewWindow::faces() const
{
    QList<TileFace> list;
    const QList<RoomTile> &tiles = m_model->tiles();
    list.reserve(tiles.size());
    for (const RoomTile &t : tiles)
        list.append(tileFace(t));
    return list;
}

void OverviewWindow::age()
{
    m_model->age(now());
    showStatus();
}

void OverviewWindow::showStatus()
{
    QString text = m_linkText;
    text += QStringLiteral("　表示中の会場 %1").arg(m_model->tiles().size());
    if (m_model->rejectedPayloads() > 0)
        text += QStringLiteral("　受け付けなかったデータ %1 件").arg(m_model->rejectedPayloads());
    if (m_model->roomsNotShown() > 0)
        text += QStringLiteral("　表示しきれない会場 %1").arg(m_model->roomsNotShown());
    const quint64 dropped = m_link ? m_link->droppedMessages() : 0;
    if (dropped > 0)
        text += QStringLiteral("　受け取れなかったデータ %1 件").arg(dropped);
    if (m_status->text() != text) {
        m_status->setText(text);
        pushPage();
    }
}

void OverviewWindow::pushPage()
{
    if (m_feed && !m_pageTimer.isActive())
        m_pageTimer.start();
}

void OverviewWindow::onSelection(const QString &room)
{
    m_target->setText(room.isEmpty() ? QStringLiteral("宛先：全会場") : QStringLiteral("宛先：") + room);
}

void OverviewWindow::onNoticeEdited()
{
    const int n = noticeLength(m_noticeText->text());
    m_noticeCount->setText(QStringLiteral("%1/%2").arg(n).arg(MaxNoticeLength));
    QPalette p = m_noticeCount->palette();
    p.setColor(QPalette::WindowText, noticeFits(m_noticeText->text()) ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xFF, 0x40, 0x40));
    m_noticeCount->setPalette(p);
}

void OverviewWindow::sendNotice()
{
    const QString text = withoutControls(m_noticeText->text());
    if (text.isEmpty()) {
        m_noticeResult->setText(QStringLiteral("送る連絡を入力してください。"));
        return;
    }
    if (noticeLength(text) > MaxNoticeLength) {
        m_noticeResult->setText(
            QStringLiteral("連絡は %1 文字までです（いま %2 文字）。短くしてください。").arg(MaxNoticeLength).arg(noticeLength(text)));
        return;
    }
    if (!noticeFits(text)) {
        m_noticeResult->setText(QStringLiteral("絵文字などは 1 字で 2 文字分になるため、連絡が %1 文字分を超えます。短くしてください。")
                                    .arg(MaxNoticeLength));
        return;
    }
    QStringList rooms;
    const QString selected = m_grid->selectedRoom();
    if (!selected.isEmpty()) {
        rooms << selected;
    } else {
        for (const RoomTile &t : m_model->tiles())
            rooms << t.room;
    }
    if (rooms.isEmpty()) {
        m_noticeResult->setText(QStringLiteral("連絡を送れる会場がまだありません。"));
        return;
    }
    const LinkState link = m_link->status().state;
    if (link == LinkState::Refused || link == LinkState::TlsFailed) {
        m_noticeResult->setText(QStringLiteral("ブローカーに接続できないため、連絡を送れません。下の行の理由を確かめてください。"));
        return;
    }
    RoomNotice notice;
    notice.text = text;
    notice.from = QStringLiteral("本部");
    notice.serial = ++m_noticeSerial;
    notice.sentAtMs = QDateTime::currentMSecsSinceEpoch();
    const QByteArray payload = roomNoticeMessage(notice);
    QStringList sent;
    QStringList held;
    qint64 longestWait = 0;
    for (const QString &room : std::as_const(rooms)) {
        qint64 wait = 0;
        if (!m_limiter.take(room, now(), &wait)) {
            held << room;
            longestWait = std::max(longestWait, wait);
            continue;
        }
        m_link->publish(noticeTopic(m_settings.conference, room), payload, false);
        sent << room;
    }
    QString result;
    if (!sent.isEmpty()) {
        result = sent.size() == 1 ? QStringLiteral("%1 に連絡を送りました。").arg(sent.first())
                                  : QStringLiteral("%1 会場に連絡を送りました。").arg(sent.size());
        if (link != LinkState::Connected)
            result += QStringLiteral("ブローカーに未接続のため、接続しだい送ります。");
        m_noticeText->clear();
    }
    if (!held.isEmpty()) {
        result += QStringLiteral("%1 へは %2 秒に 1 回まで送れます。%3 秒ほど待ってから送ってください。")
                      .arg(held.join(QStringLiteral("、")))
                      .arg(NoticeLimiter::IntervalMs / 1000)
                      .arg((longestWait + 999) / 1000);
    }
    m_noticeResult->setText(result);
}

bool OverviewWindow::setWebOn(bool on, quint16 port)
{
    const QSignalBlocker block(m_webButton);
    if (!on) {
        delete m_web;
        m_web = nullptr;
        delete m_feed;
        m_feed = nullptr;
        m_webAddresses.clear();
        m_webAddress->hide();
        m_webButton->setChecked(false);
        return true;
    }
    if (m_web) {
        m_webButton->setChecked(true);
        return true;
    }
    m_feed = new OverviewPageFeed(
        [this] { return overviewPageMessage(m_settings.conference, faces(), m_status->text()); }, this);
    m_web = new WebService(nullptr, this);
    m_web->attachOverview(m_feed);
    ServeResult result = m_web->start(QHostAddress::Any, port);
    if (!result.ok && result.portIsTheCause && port != 0)
        result = m_web->start(QHostAddress::Any, 0);
    if (!result.ok) {
        delete m_web;
        m_web = nullptr;
        delete m_feed;
        m_feed = nullptr;
        m_webButton->setChecked(false);
        m_webAddress->setText(result.error);
        m_webAddress->show();
        return false;
    }
    QList<QHostAddress> found = reachableAddresses();
    found.append(QHostAddress::LocalHost);
    m_webAddresses.clear();
    for (const QHostAddress &a : std::as_const(found))
        m_webAddresses << QStringLiteral("http://%1:%2/").arg(hostText(a)).arg(m_web->port());
    m_webAddress->setText(QStringLiteral("ブラウザ表示：") + m_webAddresses.join(QStringLiteral("　")));
    m_webAddress->show();
    m_webButton->setChecked(true);
    return true;
}
