/*
 * Stands between the timer's window and the conference plug-in, which it loads on first need.
 * Joining and opening the overview go through load(), which opens the plug-in once and keeps its
 * part in m_part; leaving and isJoined() use only a part that is already there. When loading
 * fails, a notice says why and the window goes on. runOverviewAlone() is a separate path without a
 * timer's window, with a part of its own.
 */
#include "conferenceswitch.h"

#include "conferencepart.h"
#include "conferencesettings.h"
#include "form1.h"
#include "language.h"
#include "notice.h"
#include "options.h"
#include "plugins.h"
#include "session.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>

namespace {

OpenConferencePart openEntry(QString *why)
{
    return plugins::entryAs<OpenConferencePart>(ConferencePluginName, ConferencePluginEntry, why);
}

QString cannotLoad(const QString &why)
{
    return QCoreApplication::translate("ConferenceSwitch", "会議全体への接続を始められませんでした。%1\n\n時計はこのまま動きます。")
        .arg(why);
}

} // namespace

ConferenceSwitch::ConferenceSwitch(Form1 *form, const QString &startDirectory)
    : QObject(form)
    , m_form(form)
    , m_startDirectory(startDirectory)
{
    connect(languageNotifier(), &LanguageNotifier::changed, this, &ConferenceSwitch::retranslate);
}

ConferenceSwitch::~ConferenceSwitch() = default;

// The session reaches the part only through the host that load() fills in, so it has to be set
// before the plug-in is first loaded.
void ConferenceSwitch::attachProgramme(const Session *session)
{
    m_session = session;
}

void ConferenceSwitch::addMenuEntries(QMenu *menu)
{
    menu->addSeparator();
    m_joinAction = menu->addAction(QString(), this, &ConferenceSwitch::showJoinWindow);
    m_joinAction->setObjectName(QStringLiteral("JoinConferenceAction"));
    m_leaveAction = menu->addAction(QString(), this, &ConferenceSwitch::leave);
    m_leaveAction->setObjectName(QStringLiteral("LeaveConferenceAction"));
    m_overviewAction = menu->addAction(QString(), this, [this] { openOverview(QString()); });
    m_overviewAction->setObjectName(QStringLiteral("OverviewAction"));
    connect(menu, &QMenu::aboutToShow, this, &ConferenceSwitch::refreshMenu);
    retranslate();
    refreshMenu();
}

// The language may change before addMenuEntries() has made the actions, hence the checks.
void ConferenceSwitch::retranslate()
{
    if (m_joinAction)
        m_joinAction->setText(tr("会議全体に参加…"));
    if (m_leaveAction)
        m_leaveAction->setText(tr("会議から退出"));
    if (m_overviewAction)
        m_overviewAction->setText(tr("会議全体の一覧…"));
}

// A settings file given by the caller skips the check of the saved setting.
void ConferenceSwitch::joinAtLaunch(const QString &settingsFile)
{
    // Only the small settings library is read here: a room that does not
    // join maps nothing of the link.
    if (settingsFile.isEmpty()
        && !readConferenceSettings(OptionsFile(m_startDirectory).path()).settings.enabled)
        return;
    if (ConferencePart *part = load())
        part->joinAtLaunch(settingsFile);
    refreshMenu();
}

void ConferenceSwitch::showJoinWindow()
{
    if (ConferencePart *part = load())
        part->showJoinWindow();
}

void ConferenceSwitch::leave()
{
    if (m_part)
        m_part->leave();
    refreshMenu();
}

void ConferenceSwitch::openOverview(const QString &settingsFile)
{
    if (ConferencePart *part = load())
        part->openOverview(settingsFile);
}

bool ConferenceSwitch::isJoined() const
{
    return m_part && m_part->isJoined();
}

void ConferenceSwitch::refreshMenu()
{
    if (m_leaveAction)
        m_leaveAction->setEnabled(isJoined());
}

// A failed load is not kept, so the next request tries again and tells again.
ConferencePart *ConferenceSwitch::load()
{
    if (m_part || !m_form)
        return m_part.get();
    QString why;
    const OpenConferencePart open = openEntry(&why);
    if (!open) {
        tell(cannotLoad(why));
        return nullptr;
    }
    ConferenceHost host;
    host.window = m_form;
    host.source = m_form->clockSource();
    host.session = m_session;
    host.startDirectory = m_startDirectory;
    // The part may hold this function longer than the switch lives, so it goes through a QPointer.
    // The flag is not used: refreshMenu() asks the part itself.
    host.switched = [self = QPointer<ConferenceSwitch>(this)](bool) {
        if (self)
            self->refreshMenu();
    };
    m_part.reset(open(host));
    return m_part.get();
}

// Never modal, and where the window's own notices stand.
void ConferenceSwitch::tell(const QString &text)
{
    if (m_notice)
        m_notice->close();
    m_notice = openNotice(m_form, QStringLiteral("ConferenceNotice"), text);
}

int runOverviewAlone(const QString &settingsFile)
{
    QString why;
    const OpenConferencePart open = openEntry(&why);
    if (!open) {
        const QString message = QCoreApplication::translate("ConferenceSwitch", "会議全体の一覧を開けませんでした。%1").arg(why);
        std::fprintf(stderr, "tavrin: %s\n", qPrintable(message));
        QMessageBox::warning(nullptr, QCoreApplication::translate("ConferenceSwitch", "Tavrin 会議全体の一覧"), message);
        return 1;
    }
    ConferenceHost host;
    host.startDirectory = QDir::currentPath();
    // Held until this function returns, so the part lives through exec() below.
    const std::unique_ptr<ConferencePart> part(open(host));
    part->openOverview(settingsFile);
    // The window, or the notice that says why there is none, ends the run
    // when it is closed; without the window, the run failed.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Noted before exec(), because the window is closed by the time that returns. With only a
    // notice visible this is false, so an exec() that ends with 0 still gives 1.
    const bool opened = std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) {
        return w->isVisible() && w->objectName() == QLatin1String("OverviewWindow");
    });
    // With nothing visible there would be no last window to close, and exec() would not end by
    // itself.
    if (std::none_of(windows.cbegin(), windows.cend(), [](const QWidget *w) { return w->isVisible(); }))
        return 1;
    const int code = QApplication::exec();
    return opened ? code : 1;
}
