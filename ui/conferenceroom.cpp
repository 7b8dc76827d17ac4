/*
 * Ties the speaker screen, the chair's keys, the talk log and the context menu to the timer's
 * window and to the options file. The constructor loads the file and hands the values to these
 * parts, and showWindow() then brings the windows up. A saved choice made later changes m_options
 * and the part it concerns, and remember() writes that one key. The check marks are read again
 * whenever the menu opens, so a change made by a key shows too.
 */
#include "conferenceroom.h"

#include "chairkeys.h"
#include "language.h"
#include "form1.h"
#include "notice.h"
#include "roommenu.h"
#include "speakercontrol.h"
#include "speakerscreen.h"
#include "talklog.h"

#include <QActionGroup>

#include <algorithm>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

namespace {

QString noticeTitle()
{
    return QCoreApplication::translate("ConferenceRoom", "学会タイマー Tavrin");
}

// Qt gives the geometry in scaled pixels: a 3840×2160 screen at a scale of 2 reads as 1920×1080.
QString screenLabel(const QScreen *s)
{
    const QRect g = s->geometry();
    return QCoreApplication::translate("ConferenceRoom", "%1（%2×%3）").arg(s->name()).arg(g.width()).arg(g.height());
}

} // namespace

ConferenceRoom::ConferenceRoom(Form1 *form, const QString &startDirectory, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_file(startDirectory)
    , m_speaker(new SpeakerControl(form, form->clockSource(), this))
    , m_keys(new ChairKeys(form, this))
    , m_log(new TalkLog(form->clockSource(), &form->state(), startDirectory, this))
    , m_menu(new RoomMenu(form, this))
{
    // The values go straight to the parts and not through remember(), so a start writes nothing
    // back. speakerOpen and fullScreen wait for showWindow().
    const OptionsLoad loaded = m_file.load();
    m_options = loaded.options;
    m_speaker->chooseScreen(m_options.speakerScreen);
    m_speaker->setAlways(m_options.speakerAlways);
    m_log->setEnabled(m_options.logTalks);

    connect(m_keys, &ChairKeys::speakerScreenToggled, this, &ConferenceRoom::toggleSpeakerScreen);
    connect(m_keys, &ChairKeys::fullScreenRequested, this, &ConferenceRoom::setFullScreen);
    // The choice is recorded here because this close did not come through setSpeakerOpen();
    // otherwise the screen would open again at the next start.
    connect(m_speaker, &SpeakerControl::closedByUser, this, [this] {
        m_options.speakerOpen = false;
        remember(OptionKey::SpeakerOpen, false);
    });
    connect(m_speaker, &SpeakerControl::viewCreated, this, [this](SpeakerScreen *view) {
        m_keys->addWindow(view);
        m_menu->addWindow(view);
    });
    // Once m_closing is set the box blocks until it is read; a notice that does not block could
    // vanish with the window.
    connect(m_log, &TalkLog::failed, this, [this](const QString &message) {
        if (m_closing)
            QMessageBox::warning(nullptr, noticeTitle(), message); // the program is ending: nothing to keep running
        else
            showNotice(QStringLiteral("LogNotice"), message);
    });
    form->installEventFilter(this);
    buildMenu();
    connect(languageNotifier(), &LanguageNotifier::changed, this, &ConferenceRoom::retranslate);
    m_loadProblem = loaded.problem;
}

ConferenceRoom::~ConferenceRoom() = default;

void ConferenceRoom::showWindow()
{
    if (m_options.fullScreen)
        m_form->showFullScreen();
    else
        m_form->showMaximized();
    // setSpeakerOpen() would write back the value just read, so the control is called directly.
    if (m_options.speakerOpen)
        m_speaker->setOpen(true);
    // Told once the window stands where the notice must keep clear of.
    if (!m_loadProblem.isEmpty())
        showNotice(QStringLiteral("OptionsNotice"), m_loadProblem);
}

void ConferenceRoom::buildMenu()
{
    QMenu *menu = m_menu->menu();
    m_speakerAction = menu->addAction(QString(), this, &ConferenceRoom::setSpeakerOpen);
    m_speakerAction->setObjectName(QStringLiteral("SpeakerScreenAction"));
    m_speakerAction->setShortcut(Qt::Key_F2);
    m_screenMenu = menu->addMenu(QString());
    m_screenMenu->setObjectName(QStringLiteral("SpeakerScreenMenu"));
    menu->addSeparator();
    m_fullScreenAction = menu->addAction(QString(), this, &ConferenceRoom::setFullScreen);
    m_fullScreenAction->setObjectName(QStringLiteral("FullScreenAction"));
    m_fullScreenAction->setShortcut(Qt::Key_F11);
    m_fullScreenAtStartAction = menu->addAction(QString(), this, [this](bool on) {
        m_options.fullScreen = on;
        remember(OptionKey::FullScreen, on);
    });
    m_fullScreenAtStartAction->setObjectName(QStringLiteral("FullScreenAtStartAction"));
    menu->addSeparator();
    m_logAction = menu->addAction(QString(), this, [this](bool on) {
        m_options.logTalks = on;
        m_log->setEnabled(on);
        remember(OptionKey::LogTalks, on);
    });
    m_logAction->setObjectName(QStringLiteral("TalkLogAction"));
    for (QAction *a : {m_speakerAction, m_fullScreenAction, m_fullScreenAtStartAction, m_logAction}) {
        a->setCheckable(true);
        // The keys act through ChairKeys, which keeps them off in a minute box.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    connect(menu, &QMenu::aboutToShow, this, &ConferenceRoom::refreshMenu);
    retranslate();
}

// Uses the actions without a null check, so it may run only after buildMenu() has made them.
void ConferenceRoom::retranslate()
{
    m_speakerAction->setText(tr("話者用画面を表示"));
    m_screenMenu->setTitle(tr("話者用画面の表示先"));
    m_fullScreenAction->setText(tr("全画面表示"));
    m_fullScreenAtStartAction->setText(tr("起動時に全画面表示"));
    m_logAction->setText(tr("口演の記録を %1 に残す").arg(TalkLogFileName));
    refreshMenu();
}

// setChecked() emits toggled, while the handlers hang on triggered, so bringing the marks up to
// date neither runs a handler nor writes the file.
void ConferenceRoom::refreshMenu()
{
    m_speakerAction->setChecked(m_speaker->isOpen());
    m_fullScreenAction->setChecked(m_form->isFullScreen());
    m_fullScreenAtStartAction->setChecked(m_options.fullScreen);
    m_logAction->setChecked(m_log->isEnabled());
    fillScreenMenu(m_screenMenu);
}

// Built anew at each refresh, since screens come and go while the program runs. An empty name
// stands for the automatic choice.
void ConferenceRoom::fillScreenMenu(QMenu *menu)
{
    menu->clear();
    auto *group = new QActionGroup(menu);
    const auto choice = [&](const QString &text, const QString &name) {
        QAction *a = menu->addAction(text, this, [this, name] {
            m_options.speakerScreen = name;
            m_speaker->chooseScreen(name);
            remember(OptionKey::SpeakerScreen, name);
        });
        a->setCheckable(true);
        a->setChecked(m_speaker->chosenScreen() == name);
        group->addAction(a);
    };
    choice(tr("自動（メインウィンドウのない最初の画面）"), QString());
    for (const QScreen *s : QGuiApplication::screens())
        choice(screenLabel(s), s->name());
    // actions() hands out a new list at every call: begin and end must come
    // from the same one.
    const QList<QAction *> listed = group->actions();
    // A chosen screen that is unplugged keeps an entry. With DP-2 chosen and only HDMI-1
    // connected, neither the automatic entry nor HDMI-1 is checked, so a third entry for DP-2 is
    // added with its mark.
    if (!m_speaker->chosenScreen().isEmpty()
        && std::none_of(listed.begin(), listed.end(), [](QAction *a) { return a->isChecked(); }))
        choice(tr("%1（未接続）").arg(m_speaker->chosenScreen()), m_speaker->chosenScreen());
    menu->addSeparator();
    QAction *always = menu->addAction(tr("選んだ画面が接続されたら自動で表示"), this, [this](bool on) {
        m_options.speakerAlways = on;
        m_speaker->setAlways(on);
        remember(OptionKey::SpeakerAlways, on);
    });
    always->setObjectName(QStringLiteral("SpeakerAlwaysAction"));
    always->setCheckable(true);
    always->setChecked(m_speaker->always());
    always->setEnabled(!m_speaker->chosenScreen().isEmpty());
}

void ConferenceRoom::setSpeakerOpen(bool open)
{
    m_speaker->setOpen(open);
    m_options.speakerOpen = open;
    remember(OptionKey::SpeakerOpen, open);
}

void ConferenceRoom::toggleSpeakerScreen()
{
    setSpeakerOpen(!m_speaker->isOpen());
}

// Changes the full-screen bit alone, so a window that was maximised before comes back maximised.
// Nothing is saved here; the choice for the next start has its own menu entry.
void ConferenceRoom::setFullScreen(bool on)
{
    m_form->setWindowState(on ? m_form->windowState() | Qt::WindowFullScreen
                              : m_form->windowState() & ~Qt::WindowFullScreen);
}

void ConferenceRoom::remember(const QString &key, const QVariant &value)
{
    const OptionWrite written = m_file.write(key, value);
    if (!written.ok) {
        showNotice(QStringLiteral("OptionsNotice"),
                   tr("オプションファイル「%1」に選択を保存できませんでした。\n%2\n\n"
                      "この選択は、次に起動したときには元に戻ります。")
                       .arg(m_file.path(), written.reason));
    }
}

// Shows one notice at a time. m_notice turns null when its box is deleted, so only a box that
// still exists is closed.
void ConferenceRoom::showNotice(const QString &objectName, const QString &text)
{
    // Never modal and never taking the keys: the clock and the chair's keys
    // go on working.
    if (m_notice)
        m_notice->close();
    m_notice = openNotice(m_form, objectName, text);
}

// Sees the close before the form does, and returns false so that the form still handles it and
// every other event.
bool ConferenceRoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    if (event->type() == QEvent::Close)
        windowClosing();
    return false;
}

void ConferenceRoom::windowClosing()
{
    // Set first: a failure that the log reports during the next call must already find it.
    m_closing = true;
    m_log->windowClosing();
    // Hidden rather than closed through setSpeakerOpen(false), which would save it as closed and
    // keep it from opening at the next start.
    if (SpeakerScreen *view = m_speaker->view())
        view->hide();
}
