#include "programmeroom.h"

#include "besideclock.h"

#include "chairkeys.h"
#include "conferenceroom.h"
#include "form1.h"
#include "freeplace.h"
#include "language.h"
#include "notice.h"
#include "programmefile.h"
#include "programmenumbers.h"
#include "programmeviews.h"
#include "programmewindow.h"
#include "roommenu.h"
#include "runwatch.h"
#include "scheduledialog.h"
#include "speakermessage.h"
#include "talklog.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QThread>
#include <QUrl>

#include <memory>

namespace {

const char *const RefusedWhileRunning = QT_TRANSLATE_NOOP("ProgrammeRoom", "講演の切り替えは、リセットしてからできます");

// A session's programme, read in a few milliseconds; anything larger is read
// off the clock's thread.
constexpr qint64 ReadAtOnceBytes = 256 * 1024;

} // namespace

ProgrammeRoom::ProgrammeRoom(Form1 *form, ConferenceRoom *room, const QString &startDirectory, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_room(room)
    , m_startDirectory(startDirectory)
    , m_session(new Session(this))
    , m_message(new SpeakerMessage(this))
    , m_runs(new RunWatch(form->clockSource(), this))
    , m_log(room->talkLog())
    , m_lastFile(room->options().programmeFile)
    , m_discussionShare(room->options().discussionShare)
{
    connect(m_runs, &RunWatch::started, this, &ProgrammeRoom::runStarted);
    connect(m_runs, &RunWatch::ended, this, &ProgrammeRoom::runEnded);
    connect(m_session, &Session::programmeChanged, this, &ProgrammeRoom::programmeChanged);
    room->keys()->attachProgramme(this);
    m_log->setTalkNames([this] { return namesOfTheTalkTimed(); });
    form->setAcceptDrops(true);
    form->installEventFilter(this);
    buildMenu();
    connect(languageNotifier(), &LanguageNotifier::changed, this, &ProgrammeRoom::retranslate);
    // The strip under the banners, the speaker screen's line and band, and
    // the message menu; the hints shown in the strip.
    auto *views = new ProgrammeViews(form, room, m_session, m_message, this);
    connect(this, &ProgrammeRoom::hint, views, &ProgrammeViews::showHint);
}

ProgrammeRoom::~ProgrammeRoom()
{
    delete m_window;
    if (m_log)
        m_log->setTalkNames({});
    // A read still on its way ends before the program does, so nothing it
    // uses is taken down under it.
    for (const QPointer<QThread> &reader : std::as_const(m_readers)) {
        if (reader)
            reader->wait();
    }
}

void ProgrammeRoom::setClocks(std::function<qint64()> monotonic, Session::LocalNow now)
{
    m_runs->setClock(std::move(monotonic));
    m_session->setClock(std::move(now));
}

// ---- the menu ----

void ProgrammeRoom::buildMenu()
{
    QMenu *menu = m_room->menu()->menu();
    menu->addSeparator();
    m_openAction = menu->addAction(QString(), this, &ProgrammeRoom::chooseFile);
    m_openAction->setObjectName(QStringLiteral("OpenProgrammeAction"));
    m_nextAction = menu->addAction(QString(), this, &ProgrammeRoom::nextTalk);
    m_nextAction->setObjectName(QStringLiteral("NextTalkAction"));
    m_nextAction->setShortcut(Qt::Key_N);
    m_previousAction = menu->addAction(QString(), this, &ProgrammeRoom::previousTalk);
    m_previousAction->setObjectName(QStringLiteral("PreviousTalkAction"));
    m_previousAction->setShortcut(Qt::Key_P);
    m_windowAction = menu->addAction(QString(), this, &ProgrammeRoom::showProgrammeWindow);
    m_windowAction->setObjectName(QStringLiteral("ProgrammeWindowAction"));
    // The keys act through ChairKeys, which keeps them off in a minute box.
    for (QAction *a : {m_nextAction, m_previousAction})
        a->setShortcutContext(Qt::WidgetShortcut);
    connect(menu, &QMenu::aboutToShow, this, &ProgrammeRoom::refreshMenu);
    retranslate();
    refreshMenu();
}

// The menu's entries, and the file dialog's own texts while it is open; a
// notice or a hint already shown stays as it was worded.
void ProgrammeRoom::retranslate()
{
    m_openAction->setText(tr("プログラムを開く…"));
    m_nextAction->setText(tr("次の講演"));
    m_previousAction->setText(tr("前の講演"));
    m_windowAction->setText(tr("プログラム表…"));
    if (m_fileDialog)
        nameFileDialog(m_fileDialog);
}

void ProgrammeRoom::nameFileDialog(QFileDialog *dialog)
{
    dialog->setWindowTitle(tr("プログラムを開く"));
    const QStringList filters{tr("プログラム (*.csv *.xml)"), tr("すべてのファイル (*)")};
    const int chosen = std::max(0, int(dialog->nameFilters().indexOf(dialog->selectedNameFilter())));
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.value(chosen, filters.first()));
}

void ProgrammeRoom::refreshMenu()
{
    const bool steps = m_session->isLoaded() && isReady();
    m_nextAction->setEnabled(steps && m_session->nextIndex() >= 0);
    m_previousAction->setEnabled(steps && m_session->previousIndex() >= 0);
    m_windowAction->setEnabled(m_session->isLoaded());
}

// Made the first time it is asked for; its steps go through the same rules
// as the menu's, its refusals are shown in its status line, and the chair's
// keys act on the clock from it as from the main window.
void ProgrammeRoom::showProgrammeWindow()
{
    if (!m_window) {
        m_window = new ProgrammeWindow(m_form, m_session,
                                       {[this](int index) { return makeCurrent(index); },
                                        [this] { return nextTalk(); }, [this] { return previousTalk(); }});
        connect(this, &ProgrammeRoom::hint, m_window, &ProgrammeWindow::showStatus);
        m_room->keys()->addWindow(m_window);
    }
    m_window->showBeside();
}

// ---- opening ----

void ProgrammeRoom::openAtLaunch(const QString &commandLineFile)
{
    if (!commandLineFile.isEmpty()) {
        open(commandLineFile);
        return;
    }
    const QString inStartFolder = QDir(m_startDirectory).filePath(ProgrammeFileName);
    // Whatever lies there under that name is meant to be opened: a folder,
    // a FIFO or a link to a file that is gone is told why it cannot be.
    if (QFileInfo(inStartFolder).exists() || QFileInfo(inStartFolder).isSymLink())
        open(inStartFolder);
}

bool ProgrammeRoom::open(const QString &path)
{
    const QString absolute = QFileInfo(QDir(m_startDirectory), path).absoluteFilePath();
    const quint64 serial = ++m_reads;
    // Only the size is asked here, which never waits: what is not a regular
    // file has none and is refused by the reader at once.
    if (QFileInfo(absolute).size() <= ReadAtOnceBytes)
        return take(readProgrammeFile(absolute), absolute);
    // A conference's whole schedule takes a second or more to read: on a
    // thread of its own, so that the clock ticks on meanwhile. A file opened
    // after it is the one that counts.
    auto read = std::make_shared<ProgrammeFileRead>();
    QThread *reader = QThread::create([read, absolute] { *read = readProgrammeFile(absolute); });
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    connect(reader, &QThread::finished, this, [this, read, absolute, serial] {
        if (serial == m_reads)
            take(*read, absolute);
    });
    m_readers.removeAll(nullptr);
    m_readers.append(reader);
    reader->start(QThread::LowPriority);
    return true;
}

bool ProgrammeRoom::take(const ProgrammeFileRead &read, const QString &absolute)
{
    if (!read.ok()) {
        refuseFile(read.error);
        return false;
    }
    if (read.kind == ProgrammeFileRead::Kind::ScheduleXml) {
        openSchedule(read.schedule, absolute);
        return true;
    }
    if (!read.csv.ok()) {
        refuseFile(tr("「%1」: %2", "a file, then why it cannot be read").arg(QDir::toNativeSeparators(absolute), read.csv.error));
        return false;
    }
    if (read.csv.programme.isEmpty()) {
        refuseFile(tr("「%1」には講演が 1 件もありません。").arg(QDir::toNativeSeparators(absolute)));
        return false;
    }
    // A slot still to be picked from a schedule opened before is not wanted now.
    if (m_scheduleDialog)
        m_scheduleDialog->close();
    load(read.csv.programme, absolute);
    return true;
}

// The chair picks the slot; the programme before stays until one is taken.
void ProgrammeRoom::openSchedule(const ScheduleRead &schedule, const QString &path)
{
    if (m_scheduleDialog)
        m_scheduleDialog->close();
    auto *dialog = new ScheduleDialog(schedule.schedule, m_discussionShare, m_form);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ScheduleDialog::chosen, this, [this, path](const Programme &programme, const DiscussionSplit &split) {
        if (split.kind == DiscussionSplit::Kind::Share && split.percent != m_discussionShare) {
            m_discussionShare = split.percent;
            m_room->remember(OptionKey::DiscussionShare, split.percent);
        }
        load(programme, path);
    });
    m_scheduleDialog = dialog;
    dialog->showBeside();
}

void ProgrammeRoom::load(const Programme &programme, const QString &path)
{
    if (m_notice)
        m_notice->close();
    m_session->load(programme, path);
    m_entered = Entered();
    if (m_lastFile != path) {
        m_lastFile = path;
        m_room->remember(OptionKey::ProgrammeFile, path);
    }
    if (m_session->current() < 0) {
        emit hint(tr("このプログラムには、時計に入れられる講演がありません"));
        return;
    }
    // While the clock runs, the run is not the programme's: the current
    // talk's minutes wait for Reset.
    if (isReady())
        makeCurrent(m_session->current());
    else
        emit hint(tr("最初の講演の時間は、リセットしたときに入ります"));
}

void ProgrammeRoom::refuseFile(const QString &text)
{
    const QString after = m_session->isLoaded() ? tr("前に開いたプログラムがそのまま使われます。")
                                                : tr("時計はこのまま使えます。");
    if (m_notice)
        m_notice->close();
    m_notice = openNotice(m_form, QStringLiteral("ProgrammeNotice"),
                          tr("プログラムを読み込めませんでした。\n%1\n\n%2").arg(text, after));
}

QString ProgrammeRoom::startFolder() const
{
    const QFileInfo last(m_lastFile);
    if (!m_lastFile.isEmpty() && last.absoluteDir().exists())
        return last.absolutePath();
    return m_startDirectory;
}

void ProgrammeRoom::chooseFile()
{
    if (m_fileDialog) {
        m_fileDialog->raise();
        m_fileDialog->activateWindow();
        return;
    }
    // Never modal: the clock, its buttons and the chair's keys go on working
    // while the chair looks for the file.
    auto *dialog = newFileDialog(m_form, QString(), QFileDialog::AcceptOpen);
    dialog->setObjectName(QStringLiteral("ProgrammeFileDialog"));
    dialog->setDirectory(startFolder());
    nameFileDialog(dialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) { open(file); });
    m_fileDialog = dialog;
    showBesideClock(dialog, m_form);
}

// Where there is no room beside the clock, the file dialog over it is put
// away while a talk is timed, and back when the clock is reset.
void ProgrammeRoom::keepFileDialogOffTheClock(bool running)
{
    if (m_window)
        m_window->keepSaveDialogOffTheClock(running);
    keepOffTheClock(m_fileDialog, m_form, running, m_fileDialogPutAway);
}

// ---- dropping a file onto the window ----

QString ProgrammeRoom::droppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

bool ProgrammeRoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Only ever a copy: a move would have the source delete the file.
        if (!droppedFile(drag->mimeData()).isEmpty() && (drag->possibleActions() & Qt::CopyAction)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = droppedFile(drop->mimeData());
        if (file.isEmpty() || !(drop->possibleActions() & Qt::CopyAction)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Read once the drop is over, so that the program the file came from
        // is not kept waiting for it.
        QMetaObject::invokeMethod(this, [this, file] { open(file); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

// ---- the current talk ----

bool ProgrammeRoom::isReady() const
{
    return m_form->clockSource()->face().run == RunState::Ready;
}

bool ProgrammeRoom::makeCurrent(int index)
{
    if (refusesStep())
        return false;
    const QList<Talk> &talks = m_session->programme().talks;
    if (index < 0 || index >= talks.size())
        return false;
    const Talk talk = talks.at(index);
    if (talk.cancelled) {
        emit hint(tr("取り消した講演は選べません"));
        return false;
    }
    if (!canTake(talk)) {
        emit hint(whyNotTaken(talk));
        return false;
    }
    if (!m_form->enterMinutes(talk.talkMinutes, talk.discussionMinutes)) {
        // The boxes go back to the minutes the clock has, and the talk before
        // stays current: the boxes and the programme never disagree.
        const TimerState &state = m_form->state();
        m_form->enterMinutes(state.time1, state.time2);
        emit hint(tr("この講演の時間（%1＋%2 分）は時計に入れられません")
                      .arg(shownNumber(talk.talkMinutes), shownNumber(talk.discussionMinutes)));
        return false;
    }
    m_entered = Entered{index, talk.code, talk.title, talk.speakers, talk.talkMinutes, talk.discussionMinutes};
    m_session->setCurrent(index);
    return true;
}

bool ProgrammeRoom::refusesStep()
{
    if (!m_session->isLoaded()) {
        emit hint(tr("プログラムが読み込まれていません"));
        return true;
    }
    if (!isReady()) {
        emit hint(tr(RefusedWhileRunning));
        return true;
    }
    return false;
}

bool ProgrammeRoom::nextTalk()
{
    if (refusesStep())
        return false;
    const int next = m_session->nextIndex();
    if (next < 0) {
        emit hint(tr("この後に講演はありません"));
        return false;
    }
    return makeCurrent(next);
}

bool ProgrammeRoom::previousTalk()
{
    if (refusesStep())
        return false;
    const int previous = m_session->previousIndex();
    if (previous < 0) {
        emit hint(tr("これより前に講演はありません"));
        return false;
    }
    return makeCurrent(previous);
}

bool ProgrammeRoom::stepKey(bool next)
{
    if (!m_session->isLoaded())
        return false;
    if (next)
        nextTalk();
    else
        previousTalk();
    return true;
}

void ProgrammeRoom::stepAfterHeldTalk()
{
    const int current = m_session->current();
    if (!m_session->isLoaded() || !isReady() || current < 0 || !m_session->programme().talks.at(current).held())
        return;
    nextTalk();
}

bool ProgrammeRoom::currentIsEntered() const
{
    const int current = m_session->current();
    if (current < 0)
        return true;
    const Talk &talk = m_session->programme().talks.at(current);
    return talk.code == m_entered.code && talk.title == m_entered.title && talk.speakers == m_entered.speakers
        && talk.talkMinutes == m_entered.talkMinutes && talk.discussionMinutes == m_entered.discussionMinutes;
}

// The chair changed the programme (cancelled the current talk, edited its
// minutes, moved it): the current talk's minutes go into the boxes, at once
// in Ready, else at the next Reset.
void ProgrammeRoom::programmeChanged()
{
    if (currentIsEntered()) {
        m_entered.index = m_session->current(); // moved, the same talk
        return;
    }
    enterCurrentWhenReady();
}

// From the event loop: never inside the signal of the clock or of the
// session that told of the change, whose other views would otherwise see
// the next change before this one.
void ProgrammeRoom::enterCurrentWhenReady()
{
    if (m_enterQueued || !isReady())
        return;
    m_enterQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_enterQueued = false;
            if (isReady() && m_session->current() >= 0 && !currentIsEntered())
                makeCurrent(m_session->current());
        },
        Qt::QueuedConnection);
}

// ---- what each talk took ----

// Asked by the log at a run's Start: the current talk, when the boxes hold
// its minutes.
TalkNames ProgrammeRoom::namesOfTheTalkTimed() const
{
    const int current = m_session->current();
    if (current < 0 || !currentIsEntered())
        return {};
    const Talk &talk = m_session->programme().talks.at(current);
    return {talk.code, talk.title, talk.presenter()};
}

void ProgrammeRoom::runStarted()
{
    keepFileDialogOffTheClock(true);
    m_runTalkStart.reset();
    const int current = m_session->current();
    // A run that began on minutes other than the current talk's (a
    // programme opened while the clock ran, say) is not that talk's.
    if (current < 0 || !currentIsEntered())
        return;
    m_session->currentStarted();
    m_runTalkStart = m_session->programme().talks.at(current).actualStart;
}

void ProgrammeRoom::runEnded(bool reset)
{
    const std::optional<QDateTime> talkStart = std::exchange(m_runTalkStart, std::nullopt);
    if (!reset)
        return;
    keepFileDialogOffTheClock(false);
    const int current = m_session->current();
    // Another programme, or another talk made current while it ran, was not
    // what this run timed.
    if (talkStart && current >= 0 && m_session->programme().talks.at(current).actualStart == talkStart)
        m_session->currentEnded(m_runs->runningMs() / 1000);
    if (!currentIsEntered())
        enterCurrentWhenReady();
}
