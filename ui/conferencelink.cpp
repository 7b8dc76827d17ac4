#include "conferencelink.h"

#include "besideclock.h"
#include "conferencejoinwindow.h"
#include "conferencemark.h"
#include "notice.h"
#include "roompublisher.h"

#include "overviewwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

// Each key of the options file's [conference], as the join window set it.
QList<std::pair<QString, QVariant>> keysOf(const ConferenceSettings &s)
{
    return {{ConferenceKey::Host, s.host},
            {ConferenceKey::Port, int(s.port)},
            {ConferenceKey::Tls, s.tls},
            {ConferenceKey::CaFile, s.caFile},
            {ConferenceKey::User, s.user},
            {ConferenceKey::PasswordFile, s.passwordFile},
            {ConferenceKey::Conference, s.conference},
            {ConferenceKey::Room, s.room},
            {ConferenceKey::Plain, s.plainAllowed},
            {ConferenceKey::Enabled, s.enabled}};
}

// What the settings file said was wrong, or that it says nothing of the conference.
QString problemOf(const ConferenceSettingsLoad &load, const QString &path)
{
    if (!load.problem.isEmpty())
        return load.problem;
    if (!load.present)
        return QCoreApplication::translate("ConferenceLink", "「%1」に [conference] の設定がありません。").arg(path);
    return QString();
}

// A notice's own title in the language of now, also after a switch: set
// once the notice has handled the change itself (it puts the program's
// title back).
class TitleAfterSwitch : public QObject
{
public:
    TitleAfterSwitch(QMessageBox *notice, const char *title) : QObject(notice), m_notice(notice), m_title(title)
    {
        notice->setWindowTitle(ConferenceLink::tr(title));
        notice->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            QTimer::singleShot(0, this, [this] { m_notice->setWindowTitle(ConferenceLink::tr(m_title)); });
        return false;
    }

private:
    QMessageBox *m_notice;
    const char *m_title;
};

} // namespace

ConferenceLink::ConferenceLink(const ConferenceHost &host)
    : m_host(host)
    , m_file(host.startDirectory)
{
    if (host.window && host.source)
        m_mark = new ConferenceMark(host.window);
    if (host.source)
        connect(host.source, &ClockSource::changed, this, &ConferenceLink::followRun);
}

// The mark is the timer window's child; it goes with the link, not with
// the window. The publisher reads the link, so it goes first.
ConferenceLink::~ConferenceLink()
{
    disconnectLink();
    delete m_mark;
    delete m_joinWindow;
    delete m_overview;
}

ConferenceMark *ConferenceLink::mark() const
{
    return m_mark;
}

ConferenceJoinWindow *ConferenceLink::joinWindow() const
{
    return m_joinWindow;
}

void ConferenceLink::joinAtLaunch(const QString &settingsFile)
{
    const QString problem = joinWithFile(settingsFile.isEmpty() ? m_file.path() : settingsFile);
    if (!problem.isEmpty())
        tell(tr("会議全体に参加できませんでした。\n%1\n\n時計はこのまま動きます。").arg(problem));
}

QString ConferenceLink::joinWithFile(const QString &path)
{
    const ConferenceSettingsLoad load = readConferenceSettings(path);
    const QString problem = problemOf(load, path);
    return problem.isEmpty() ? join(load.settings) : problem;
}

QString ConferenceLink::join(const ConferenceSettings &settings)
{
    if (const QString why = whyNotUsable(settings, ConferenceRole::Room); !why.isEmpty())
        return why;
    PasswordRead password;
    if (!settings.passwordFile.isEmpty()) {
        password = readPasswordFile(settings.passwordFile);
        if (!password.problem.isEmpty())
            return password.problem;
    }
    disconnectLink();
    m_settings = settings;
    m_refusalTold = false;
    m_link = std::make_unique<MqttLink>(RoomPublisher::linkOptionsFor(settings, password.password));
    password.password.fill('\0');
    connect(m_link.get(), &MqttLink::statusChanged, this, &ConferenceLink::followStatus);
    connect(m_link.get(), &MqttLink::refused, this, &ConferenceLink::followRefusal);
    m_publisher = new RoomPublisher(settings, m_host.source, m_host.session, m_link.get(), this);
    connect(m_publisher, &RoomPublisher::noticeReceived, this, &ConferenceLink::showOrganisersNotice);
    m_link->start();
    followStatus(m_link->status().state == LinkState::Off ? LinkStatus{LinkState::Connecting, {}, 0}
                                                          : m_link->status());
    if (m_host.switched)
        m_host.switched(true);
    return QString();
}

void ConferenceLink::disconnectLink()
{
    delete m_publisher;
    m_publisher = nullptr;
    if (m_link) {
        m_link->disconnect(this);
        m_link->stop();
        m_link.reset();
    }
    if (m_mark)
        m_mark->clear();
}

void ConferenceLink::leave()
{
    const bool wasJoined = isJoined();
    disconnectLink();
    if (m_notice)
        m_notice->close();
    // Joined from the options file (or the join window, which wrote it):
    // not again at the next start.
    if (readConferenceSettings(m_file.path()).settings.enabled) {
        const OptionWrite written = m_file.write(ConferenceKey::Enabled, false);
        if (!written.ok)
            tell(tr("オプションファイル「%1」に選択を保存できませんでした。\n%2\n\n"
                    "次に起動したとき、また会議全体に参加します。")
                     .arg(m_file.path(), written.reason));
    }
    if (wasJoined && m_host.switched)
        m_host.switched(false);
}

bool ConferenceLink::isJoined() const
{
    return bool(m_link);
}

void ConferenceLink::followStatus(const LinkStatus &status)
{
    if (m_mark)
        m_mark->showStatus(status, !m_settings.tls, m_settings.passwordFile.isEmpty());
    if ((status.state == LinkState::Refused || status.state == LinkState::TlsFailed) && !m_refusalTold) {
        m_refusalTold = true;
        const QString what = status.state == LinkState::Refused
            ? tr("本部のブローカーが、この会場のユーザー名かパスワードを受け付けませんでした。\n"
                 "本部に確かめて、パスワードのファイルか設定を直してから、もう一度参加してください。")
            : tr("本部のブローカーと暗号化した接続ができませんでした（証明書が確かめられません）。\n"
                 "本部から配られた CA 証明書のファイルとブローカーの名前を確かめて、もう一度参加してください。");
        const QString detail = status.detail.isEmpty() ? QString() : tr("\n（%1）").arg(status.detail);
        tell(what + detail + tr("\n\n時計はこのまま動きます。"));
    }
}

// The broker took the room's user and password but not its topic (an ACL
// that gives this user another room): the link stays up and the mark says
// connected, yet the office sees nothing of the room. Told once a join, as a
// refused password is.
void ConferenceLink::followRefusal(const QString &topic, const QString &why)
{
    if (m_refusalTold)
        return;
    m_refusalTold = true;
    const QString detail = why.isEmpty() ? QString() : tr("\n（%1）").arg(why);
    tell(tr("本部のブローカーが、この会場のトピック %1 を許可しませんでした。\n"
            "本部には、この会場の時計が届いていません。ユーザー名と会場名の組み合わせを本部に確かめて、"
            "設定を直してから、もう一度参加してください。")
             .arg(topic)
         + detail + tr("\n\n時計はこのまま動きます。"));
}

// In the chair's window only; a later notice takes the place of the one
// shown. The text is shown as text, whatever it holds.
void ConferenceLink::showOrganisersNotice(const RoomNotice &notice)
{
    if (!m_host.window)
        return;
    if (m_organisersNotice)
        m_organisersNotice->close();
    // The sender and the text are the organisers' words, never translated;
    // the overview names itself 本部, which the frame says in the chair's
    // language.
    const QString text = notice.from.isEmpty() || notice.from == OrganisersSender
        ? tr("本部より：%1").arg(notice.text)
        : tr("%1より：%2").arg(notice.from, notice.text);
    m_organisersNotice = openNotice(m_host.window, QStringLiteral("OrganiserNotice"), text);
    m_organisersNotice->setTextFormat(Qt::PlainText);
    new TitleAfterSwitch(m_organisersNotice, QT_TR_NOOP("本部からのお知らせ"));
    keepBesideClock(m_organisersNotice, m_host.window);
}

void ConferenceLink::showJoinWindow()
{
    if (!m_joinWindow) {
        m_joinWindow = new ConferenceJoinWindow(m_host.window);
        const ConferenceSettingsLoad load = readConferenceSettings(m_file.path());
        m_joinWindow->setSettings(isJoined() ? m_settings : load.settings);
        if (!load.problem.isEmpty())
            m_joinWindow->showProblem(load.problem);
        connect(m_joinWindow, &ConferenceJoinWindow::joinRequested, this, &ConferenceLink::joinFromWindow);
        showBesideClock(m_joinWindow, m_host.window);
    } else {
        m_joinWindow->showNormal();
    }
    m_joinWindow->raise();
}

void ConferenceLink::joinFromWindow(const ConferenceSettings &settings)
{
    if (const QString why = whyNotUsable(settings, ConferenceRole::Room); !why.isEmpty()) {
        m_joinWindow->showProblem(why);
        return;
    }
    if (const QString why = remember(settings); !why.isEmpty()) {
        m_joinWindow->showProblem(why);
        return;
    }
    if (const QString why = join(settings); !why.isEmpty()) {
        m_joinWindow->showProblem(why);
        return;
    }
    m_joinWindow->close();
}

// The settings go to the options file with enabled=true, key by key; the
// first write that fails stops it, and says why. enabled comes last, so a
// write that stops half-way never makes the room join at the next start
// with half of its settings.
QString ConferenceLink::remember(const ConferenceSettings &settings)
{
    ConferenceSettings s = settings;
    s.enabled = true;
    for (const auto &[key, value] : keysOf(s)) {
        const OptionWrite written = m_file.write(key, value);
        if (!written.ok)
            return tr("オプションファイル「%1」に設定を保存できませんでした。\n%2")
                .arg(m_file.path(), written.reason);
    }
    return QString();
}

void ConferenceLink::openOverview(const QString &settingsFile)
{
    const QString path = settingsFile.isEmpty() ? m_file.path() : settingsFile;
    const ConferenceSettingsLoad load = readConferenceSettings(path);
    QString problem = problemOf(load, path);
    if (problem.isEmpty())
        problem = whyNotUsable(load.settings, ConferenceRole::Overview);
    PasswordRead password;
    if (problem.isEmpty() && !load.settings.passwordFile.isEmpty()) {
        password = readPasswordFile(load.settings.passwordFile);
        problem = password.problem;
    }
    if (!problem.isEmpty()) {
        tell(tr("会議全体の一覧を開けませんでした。\n%1").arg(problem)
             + (m_host.window ? tr("\n\n時計はこのまま動きます。") : QString()));
        return;
    }
    if (m_overview)
        m_overview->close();
    auto *overview = new OverviewWindow(load.settings, password.password);
    password.password.fill('\0');
    overview->setAttribute(Qt::WA_DeleteOnClose);
    m_overview = overview;
    m_overviewPutAway = false;
    if (m_host.window)
        showBesideClockUnsqueezed(overview, m_host.window);
    else
        overview->showMaximized();
}

// Also on the standard error, for a room or an office started from a
// terminal; no notice holds a password.
void ConferenceLink::tell(const QString &text)
{
    std::fprintf(stderr, "tavrin: %s\n", qPrintable(text));
    if (m_notice)
        m_notice->close();
    if (m_host.window) {
        m_notice = openNotice(m_host.window, QStringLiteral("ConferenceNotice"), text);
        return;
    }
    // The overview alone: no timer's window to stand beside.
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok);
    new TitleAfterSwitch(box, QT_TR_NOOP("Tavrin 会議全体の一覧"));
    box->setObjectName(QStringLiteral("ConferenceNotice"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    m_notice = box;
}

void ConferenceLink::followRun(const ClockFace &face)
{
    if (m_joinWindow)
        m_joinWindow->followRun(face.run != RunState::Ready);
    // The overview opened over the clock, where no room was left beside it.
    keepOffTheClock(m_overview, m_host.window, face.run != RunState::Ready, m_overviewPutAway);
}

ConferencePart *openConferenceLink(const ConferenceHost &host)
{
    return new ConferenceLink(host);
}
