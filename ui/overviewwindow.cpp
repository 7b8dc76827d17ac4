/*
 * Runs the organisers' window: rooms' states come in over MQTT, and short notices go out to one
 * room or to all. Messages pass from the link to the model, whose signals mark tiles as changed; a
 * zero timer then redraws the marked ones together, while a slower timer tells the browser page
 * that there is something new. The page's content is made from the model when it is asked for.
 * Texts made from state are kept as state or as functions that word them, so that a change of
 * language can write them again.
 */
#include "overviewwindow.h"

#include "bindaddress.h"
#include "mqttlink.h"
#include "overviewfeed.h"
#include "overviewgrid.h"
#include "overviewmodel.h"
#include "roomstate.h"
#include "webservice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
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
    // Made afresh at each call, so changed() need carry no data. The function uses the window,
    // which therefore has to outlive this feed.
    QByteArray message() const override { return m_make(); }

private:
    std::function<QByteArray()> m_make;
};

namespace {

// Pushes to the page come at most this often, so that a hundred rooms
// ticking each second make a few messages a second, not a hundred.
constexpr int PagePushMs = 250;

// A free function has no tr() of its own, so the class's context is named in full for the
// translations to be found. `plain` matters only once connected, where it adds that the connection
// is not encrypted.
QString linkText(const LinkStatus &status, bool plain)
{
    const QString detail = status.detailNow();
    switch (status.state) {
    case LinkState::Off:
        return QCoreApplication::translate("OverviewWindow", "ブローカーに接続していません");
    case LinkState::Connecting:
        return QCoreApplication::translate("OverviewWindow", "ブローカーに接続しています…");
    case LinkState::Connected:
        return plain ? QCoreApplication::translate("OverviewWindow", "ブローカーに暗号化なしで接続中")
                     : QCoreApplication::translate("OverviewWindow", "ブローカーに接続中");
    case LinkState::Waiting: {
        // Rounded up, so 1 ms still reads as one second and 1500 ms as two; zero appears only when
        // no wait is left.
        const int seconds = (status.nextTryInMs + 999) / 1000;
        return detail.isEmpty()
            ? QCoreApplication::translate("OverviewWindow", "ブローカーに未接続（%n 秒後に再接続）", nullptr, seconds)
            : QCoreApplication::translate("OverviewWindow", "ブローカーに未接続（%n 秒後に再接続）：%1", nullptr, seconds)
                  .arg(detail);
    }
    // Both share the wording after the switch, which falls back to a general reason when the link
    // gives no detail.
    case LinkState::Refused:
    case LinkState::TlsFailed:
        break;
    }
    return QCoreApplication::translate("OverviewWindow", "ブローカーに接続できません（%1）")
        .arg(detail.isEmpty() ? QCoreApplication::translate("OverviewWindow", "接続を断られました") : detail);
}

QString randomHex()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

// Each control character or line break becomes one space, so a notice stays on one line and grows
// no longer. A text of nothing else is trimmed to empty, which sendNotice() then turns away.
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
    // A plain child widget does not fill its own background unless told to, and the palette alone
    // would not show.
    w->setAutoFillBackground(true);
}

} // namespace

OverviewWindow::OverviewWindow(const ConferenceSettings &settings, const QByteArray &password, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("OverviewWindow"));
    // Closing only hides the window; the object, its link and its timers live on until it is
    // deleted.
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
    m_allRooms = new QPushButton(bar);
    QPushButton *all = m_allRooms;
    all->setObjectName(QStringLiteral("OverviewAllRooms"));
    // A click leaves the keyboard focus where it is, so typing a notice can go on.
    all->setFocusPolicy(Qt::NoFocus);
    m_noticeText = new QLineEdit(bar);
    m_noticeText->setObjectName(QStringLiteral("OverviewNoticeText"));
    m_noticeCount = new QLabel(bar);
    m_noticeCount->setObjectName(QStringLiteral("OverviewNoticeCount"));
    m_send = new QPushButton(bar);
    m_send->setObjectName(QStringLiteral("OverviewSend"));
    m_webButton = new QPushButton(bar);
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
    // Needs the widgets above, as it writes their texts, and runs before the link is made;
    // showStatus() and pushPage() allow for a link or a feed that is not there.
    retranslate();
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
    // The page may have been switched off while the timer ran, hence the test for the feed.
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
    // An MQTT broker drops a client when another connects under the same identifier, so two
    // overviews at once need different ones.
    options.clientId = QStringLiteral("tavrin-overview-") + randomHex();
    options.subscriptions = {allStatesFilter(settings.conference)};
    options.gatherMs = TileBatchMs;
    m_link = new MqttLink(options, this);
    // Connected before start(), so that no message or change of status goes by unseen. The status
    // at the outset is shown by calling the slot directly.
    connect(m_link, &MqttLink::received, this, &OverviewWindow::onReceived);
    connect(m_link, &MqttLink::statusChanged, this, &OverviewWindow::onLinkStatus);
    onLinkStatus(m_link->status());
    m_link->start();
}

// Stops the page and the link while this object is still whole. As children they are deleted by
// the base class's destructor, when m_settings and the other members the page's function reads are
// already gone.
OverviewWindow::~OverviewWindow()
{
    if (m_web)
        m_web->stop();
    if (m_link)
        m_link->stop();
}

// The topic and payload are left to the model to judge; what comes of them returns through
// tileChanged and tilesChanged.
void OverviewWindow::onReceived(const QString &topic, const QByteArray &payload)
{
    m_model->take(topic, payload, now());
}

void OverviewWindow::onLinkStatus(const LinkStatus &status)
{
    // Kept so that retranslate() can word the same status in another language.
    m_linkStatus = status;
    m_linkText = linkText(status, !m_settings.tls);
    showStatus();
}

// Every fixed text, and those made from the state, in the language of now.
// What the rooms sent and the notice being typed stay as they are.
void OverviewWindow::retranslate()
{
    setWindowTitle(tr("会議全体の一覧 — %1").arg(m_settings.conference));
    m_allRooms->setText(tr("全会場"));
    m_noticeText->setPlaceholderText(tr("会場の座長に送る短い連絡"));
    // The field is never narrower than its hint, whole.
    const int frame = m_noticeText->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_noticeText);
    const QMargins margins = m_noticeText->textMargins();
    m_noticeText->setMinimumWidth(m_noticeText->fontMetrics().horizontalAdvance(m_noticeText->placeholderText())
                                  + 2 * (frame + 2) + margins.left() + margins.right() + 1);
    m_send->setText(tr("送信"));
    m_webButton->setText(tr("ブラウザ表示"));
    onSelection(m_grid->selectedRoom());
    m_linkText = linkText(m_linkStatus, !m_settings.tls);
    // Empty until the first result has been shown.
    if (m_resultWording)
        m_noticeResult->setText(m_resultWording());
    if (m_web)
        showWebAddresses();
    // Each tile's delay and connection, from the rooms' values.
    m_tileTimer.stop();
    // setFaces() below draws every tile, so the marks left by onTileChanged() have nothing more to
    // ask for.
    m_changedTiles.fill(false);
    m_grid->setFaces(faces());
    showStatus();
    pushPage();
}

void OverviewWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Only marks the tile. Several messages for one room before the timer fires cost one redraw, made
// from the room's latest values.
void OverviewWindow::onTileChanged(int index)
{
    if (index < 0 || index >= m_model->tiles().size())
        return;
    // The marks grow on demand: index 5 with two marks present makes six, the new ones unset until
    // the next line.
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
    // Bounded by both lists, since the marks may be fewer or more than the tiles.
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

// In the model's order, which the grid keeps. The indices given to setFace() rely on that.
QList<TileFace> OverviewWindow::faces() const
{
    QList<TileFace> list;
    const QList<RoomTile> &tiles = m_model->tiles();
    list.reserve(tiles.size());
    for (const RoomTile &t : tiles)
        list.append(tileFace(t));
    return list;
}

// Also the regular look at the counts of rejected and dropped data, which have no signal connected
// here.
void OverviewWindow::age()
{
    m_model->age(now());
    showStatus();
}

void OverviewWindow::showStatus()
{
    QString text = m_linkText;
    text += tr("　表示中の会場 %1").arg(m_model->tiles().size());
    if (m_model->rejectedPayloads() > 0)
        text += tr("　受け付けなかったデータ %1 件").arg(m_model->rejectedPayloads());
    if (m_model->roomsNotShown() > 0)
        text += tr("　表示しきれない会場 %1").arg(m_model->roomsNotShown());
    const quint64 dropped = m_link ? m_link->droppedMessages() : 0;
    if (dropped > 0)
        text += tr("　受け取れなかったデータ %1 件").arg(dropped);
    // Compared first because the page carries this line too: an unchanged status must not cause a
    // push at each ageing.
    if (m_status->text() != text) {
        m_status->setText(text);
        pushPage();
    }
}

// A running timer is not started again. Restarting it would let a steady flow of changes put the
// push off for as long as it lasted; this way the first change sets the time and later ones ride
// along.
void OverviewWindow::pushPage()
{
    if (m_feed && !m_pageTimer.isActive())
        m_pageTimer.start();
}

void OverviewWindow::onSelection(const QString &room)
{
    m_target->setText(room.isEmpty() ? tr("宛先：全会場") : tr("宛先：%1").arg(room));
}

// Number and colour follow different measures. Ten emoji outside the basic plane count as 10 but
// take 20 UTF-16 units, so the count can turn red while the number is still within the limit.
void OverviewWindow::onNoticeEdited()
{
    const int n = noticeLength(m_noticeText->text());
    m_noticeCount->setText(QStringLiteral("%1/%2").arg(n).arg(MaxNoticeLength));
    QPalette p = m_noticeCount->palette();
    p.setColor(QPalette::WindowText, noticeFits(m_noticeText->text()) ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xFF, 0x40, 0x40));
    m_noticeCount->setPalette(p);
}

// The function is kept and called again after a change of language, so it must capture what it
// needs by value.
void OverviewWindow::showResult(const std::function<QString()> &wording)
{
    m_resultWording = wording;
    m_noticeResult->setText(wording());
}

// Every check that can turn the notice away as a whole comes before the limiter is asked, because
// asking it uses up a room's turn. Each refusal leaves the typed text in place to be corrected or
// sent later.
void OverviewWindow::sendNotice()
{
    const QString text = withoutControls(m_noticeText->text());
    if (text.isEmpty()) {
        showResult([] { return tr("送る連絡を入力してください。"); });
        return;
    }
    if (noticeLength(text) > MaxNoticeLength) {
        showResult([length = noticeLength(text)] {
            return tr("連絡は %1 文字までです（いま %2 文字）。短くしてください。").arg(MaxNoticeLength).arg(length);
        });
        return;
    }
    // The count of characters has passed by now, so what fails here is the number of UTF-16 units,
    // and the message says so.
    if (!noticeFits(text)) {
        showResult([] {
            return tr("絵文字などは 1 字で 2 文字分になるため、連絡が %1 文字分を超えます。短くしてください。").arg(MaxNoticeLength);
        });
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
        showResult([] { return tr("連絡を送れる会場がまだありません。"); });
        return;
    }
    // These two states end the attempt. When the link is connecting or waiting the notice is still
    // handed over, and the result says that it goes out once connected.
    const LinkState link = m_link->status().state;
    if (link == LinkState::Refused || link == LinkState::TlsFailed) {
        showResult([] { return tr("ブローカーに接続できないため、連絡を送れません。下の行の理由を確かめてください。"); });
        return;
    }
    RoomNotice notice;
    notice.text = text;
    notice.from = OrganisersSender;
    // One serial and one payload per sending, shared by all the rooms it goes to.
    notice.serial = ++m_noticeSerial;
    notice.sentAtMs = QDateTime::currentMSecsSinceEpoch();
    const QByteArray payload = roomNoticeMessage(notice);
    QStringList sent;
    QStringList held;
    qint64 longestWait = 0;
    for (const QString &room : std::as_const(rooms)) {
        qint64 wait = 0;
        // Taken room by room, so one that had a notice lately is held back without stopping the
        // others.
        if (!m_limiter.take(room, now(), &wait)) {
            held << room;
            longestWait = std::max(longestWait, wait);
            continue;
        }
        m_link->publish(noticeTopic(m_settings.conference, room), payload, false);
        sent << room;
    }
    // With every room held back the text stays for another try; if even one was sent to, it is
    // cleared, and textChanged resets the count.
    if (!sent.isEmpty())
        m_noticeText->clear();
    // Waits are rounded up, so that nobody is told to try too early: 5800 ms reads as 6 seconds.
    showResult([sent, held, waiting = link != LinkState::Connected, seconds = int((longestWait + 999) / 1000)] {
        QStringList result;
        if (!sent.isEmpty()) {
            result << (sent.size() == 1 ? tr("%1 に連絡を送りました。").arg(sent.first())
                                        : tr("%n 会場に連絡を送りました。", nullptr, int(sent.size())));
            if (waiting)
                result << tr("ブローカーに未接続のため、接続しだい送ります。");
        }
        if (!held.isEmpty()) {
            // Both values go into one arg() call, which fills the places in a single pass; a room
            // name containing "%2" is then left as it is.
            result << tr("%1 へは %2 秒に 1 回まで送れます。%n 秒ほど待ってから送ってください。", nullptr, seconds)
                          .arg(held.join(tr("、")), QString::number(NoticeLimiter::IntervalMs / 1000));
        }
        // Sentences one after the other, as the language writes them.
        QString text;
        for (const QString &sentence : std::as_const(result))
            text = text.isEmpty() ? sentence : tr("%1%2").arg(text, sentence);
        return text;
    });
}

// Works from the kept list, so that retranslate() can write the line again without asking for the
// addresses anew.
void OverviewWindow::showWebAddresses()
{
    QString addresses;
    for (const QString &address : std::as_const(m_webAddresses))
        addresses = addresses.isEmpty() ? address : tr("%1　%2").arg(addresses, address);
    m_webAddress->setText(tr("ブラウザ表示：%1").arg(addresses));
}

// Returns whether the page is now as asked. Switching on what is already on changes nothing, and
// the port is then not looked at.
bool OverviewWindow::setWebOn(bool on, quint16 port)
{
    // setChecked() would otherwise emit toggled and call this function again from within itself.
    const QSignalBlocker block(m_webButton);
    if (!on) {
        // The service goes before the feed it was attached to. The null pointers are what
        // pushPage(), the page timer and retranslate() test.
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
    // Port 0 lets the system choose a free one. It is tried only when the port was the trouble and
    // a particular one had been asked for.
    if (!result.ok && result.portIsTheCause && port != 0)
        result = m_web->start(QHostAddress::Any, 0);
    // Undoes everything, so that a later click starts afresh, and puts the reason where the
    // addresses would stand.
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
    // Added last, so the list has an entry for a browser on this machine even if no other address
    // is found.
    found.append(QHostAddress::LocalHost);
    m_webAddresses.clear();
    // The port is asked of the service, since it may differ from the one passed in.
    for (const QHostAddress &a : std::as_const(found))
        m_webAddresses << QStringLiteral("http://%1:%2/").arg(hostText(a)).arg(m_web->port());
    showWebAddresses();
    m_webAddress->show();
    m_webButton->setChecked(true);
    return true;
}
