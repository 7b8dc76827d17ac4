/*
 * Lets the chair pick a day, a room, hours and a way to part talk from discussion, and previews
 * the programme this makes before it is loaded. A choice runs downward: the day fills the rooms,
 * the room fills the sessions, a session sets the hours, and refresh() reads the controls through
 * slot() for the preview, the error and the load button. accept() reads the same way and emits
 * chosen(). The rest places the window clear of the clock, or over as little of it as a screen
 * corner allows, and minimises it when a starting clock would be covered.
 */
#include "scheduledialog.h"

#include "form1.h"
#include "freeplace.h"
#include "programmenumbers.h"
#include "wordedbuttonbox.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

constexpr int DefaultFixedMinutes = 5;
constexpr int MaxFixedMinutes = 60;

// Columns stands last and so counts the others: it is the preview's column count and the bound of
// the loop that marks a row.
enum Column { Start, Code, Title, Speakers, TalkMinutes, DiscussionMinutes, Columns };

// A Wayland client cannot choose where its top-level windows stand, so showBeside() leaves out the
// placing there.
bool placesWindowsItself()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString hoursText(QTime from, QTime to)
{
    return QStringLiteral("%1–%2").arg(shownTime(from, false), shownTime(to, false));
}

// The day to begin with: today's when the schedule has it.
int today(const Schedule &schedule)
{
    const QDate date = QDate::currentDate();
    for (int i = 0; i < schedule.days.size(); ++i) {
        if (schedule.days.at(i).date == date)
            return i;
    }
    // Also the answer for a schedule without days, where the empty box simply keeps no current
    // entry.
    return 0;
}

// QTime has no 24:00, so the whole day ends at its last minute that the HH:mm boxes can show.
QTime endOfDay()
{
    return QTime(23, 59);
}

// The clock in global coordinates, to be compared with window frames. Without a child of that name
// the whole main window stands in for it, so covering any of the window then counts as covering
// the clock.
QRect clockOf(const QWidget *mainWindow)
{
    const QWidget *clock = mainWindow->findChild<QWidget *>(QStringLiteral("Label3"));
    return clock ? QRect(clock->mapToGlobal(QPoint(0, 0)), clock->size()) : mainWindow->frameGeometry();
}

// Rectangles that do not meet intersect in a null one, 0 by 0, and so count 0; an overlap of 100
// by 50 pixels counts 5000.
qint64 areaCovered(const QRect &r, const QRect &by)
{
    const QRect both = r.intersected(by);
    return qint64(both.width()) * both.height();
}

} // namespace

ScheduleDialog::ScheduleDialog(const Schedule &schedule, int defaultSharePercent, QWidget *mainWindow)
    : QDialog(mainWindow)
    , m_schedule(schedule)
    , m_mainWindow(mainWindow)
    , m_day(new QComboBox(this))
    , m_room(new QComboBox(this))
    , m_session(new QComboBox(this))
    , m_from(new QTimeEdit(this))
    , m_to(new QTimeEdit(this))
    , m_share(new QRadioButton(this))
    , m_percent(new QSpinBox(this))
    , m_fixed(new QRadioButton(this))
    , m_minutes(new QSpinBox(this))
    , m_preview(new QTreeWidget(this))
    , m_error(new QLabel(this))
    , m_dayLabel(new QLabel(this))
    , m_roomLabel(new QLabel(this))
    , m_hoursLabel(new QLabel(this))
    , m_hoursTo(new QLabel(this))
    , m_splitLabel(new QLabel(this))
    , m_buttons(new WordedButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("ScheduleDialog"));
    setModal(false);
    setSizeGripEnabled(true);

    m_day->setObjectName(QStringLiteral("ScheduleDay"));
    m_room->setObjectName(QStringLiteral("ScheduleRoom"));
    m_session->setObjectName(QStringLiteral("ScheduleSession"));
    m_from->setObjectName(QStringLiteral("ScheduleFrom"));
    m_to->setObjectName(QStringLiteral("ScheduleTo"));
    m_share->setObjectName(QStringLiteral("ScheduleShare"));
    m_percent->setObjectName(QStringLiteral("ScheduleSharePercent"));
    m_fixed->setObjectName(QStringLiteral("ScheduleFixed"));
    m_minutes->setObjectName(QStringLiteral("ScheduleFixedMinutes"));
    m_preview->setObjectName(QStringLiteral("SchedulePreview"));
    m_error->setObjectName(QStringLiteral("ScheduleError"));
    m_buttons->setObjectName(QStringLiteral("ScheduleButtons"));
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ScheduleLoad"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ScheduleCancel"));
    m_dayLabel->setObjectName(QStringLiteral("ScheduleDayLabel"));
    m_roomLabel->setObjectName(QStringLiteral("ScheduleRoomLabel"));
    m_hoursLabel->setObjectName(QStringLiteral("ScheduleHoursLabel"));
    m_hoursTo->setObjectName(QStringLiteral("ScheduleHoursTo"));
    m_splitLabel->setObjectName(QStringLiteral("ScheduleSplitLabel"));

    for (QTimeEdit *edit : {m_from, m_to})
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_percent->setRange(0, 100);
    m_percent->setSuffix(QStringLiteral(" %"));
    m_percent->setValue(std::clamp(defaultSharePercent, 0, 100));
    m_minutes->setRange(0, MaxFixedMinutes);
    m_minutes->setValue(DefaultFixedMinutes);
    m_share->setChecked(true);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    m_buttons->setWording([this] {
        m_buttons->button(QDialogButtonBox::Ok)->setText(tr("読み込む"));
        m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("キャンセル"));
    });

    m_preview->setRootIsDecorated(false);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setColumnCount(Columns);
    m_preview->header()->setStretchLastSection(false);
    m_preview->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_preview->header()->setSectionResizeMode(Title, QHeaderView::Stretch);
    m_preview->setMinimumHeight(fontMetrics().height() * 6);

    auto *hours = new QHBoxLayout;
    hours->addWidget(m_session, 1);
    hours->addWidget(m_from);
    hours->addWidget(m_hoursTo);
    hours->addWidget(m_to);
    auto *split = new QGridLayout;
    split->addWidget(m_share, 0, 0);
    split->addWidget(m_percent, 0, 1);
    split->addWidget(m_fixed, 1, 0);
    split->addWidget(m_minutes, 1, 1);
    split->setColumnStretch(2, 1);
    auto *form = new QFormLayout;
    form->addRow(m_dayLabel, m_day);
    form->addRow(m_roomLabel, m_room);
    form->addRow(m_hoursLabel, hours);
    form->addRow(m_splitLabel, split);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_error);
    layout->addWidget(m_buttons);

    // The entries are added without text and named by nameDays(), so that a change of language can
    // word them again in place without touching the choice.
    for (int i = 0; i < m_schedule.days.size(); ++i)
        m_day->addItem(QString());
    nameDays();
    m_day->setCurrentIndex(today(m_schedule));
    retranslateFixed();
    // Called before the signals are connected, so the first fill runs down to refresh() just once,
    // instead of again for each box it sets on the way.
    fillRooms();

    connect(m_day, &QComboBox::currentIndexChanged, this, &ScheduleDialog::fillRooms);
    connect(m_room, &QComboBox::currentIndexChanged, this, &ScheduleDialog::fillSessions);
    connect(m_session, &QComboBox::currentIndexChanged, this, &ScheduleDialog::sessionPicked);
    connect(m_from, &QTimeEdit::timeChanged, this, &ScheduleDialog::hoursEdited);
    connect(m_to, &QTimeEdit::timeChanged, this, &ScheduleDialog::hoursEdited);
    connect(m_share, &QRadioButton::toggled, this, &ScheduleDialog::refresh);
    connect(m_percent, &QSpinBox::valueChanged, this, &ScheduleDialog::refresh);
    connect(m_minutes, &QSpinBox::valueChanged, this, &ScheduleDialog::refresh);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ScheduleDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ScheduleDialog::reject);

    // The present run state is taken before following the clock, so that followRun() compares the
    // first change with the state the dialog opened in.
    if (const auto *form = qobject_cast<const Form1 *>(mainWindow); form && form->clockSource()) {
        m_run = form->clockSource()->face().run;
        connect(form->clockSource(), &ClockSource::changed, this, [this](const ClockFace &face) { followRun(face.run); });
    }
}

void ScheduleDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Every text worded again, the choices as they are: the fixed texts, the
// names of the days, rooms and sessions, and the talks shown.
void ScheduleDialog::retranslate()
{
    retranslateFixed();
    nameDays();
    nameRooms();
    nameSessions();
    refresh();
}

void ScheduleDialog::retranslateFixed()
{
    constexpr int TitleShown = 40;
    // A name of 45 characters is shown as its first 40 and an ellipsis; one of exactly 40 stays
    // whole.
    const QString conference = m_schedule.conference.size() > TitleShown
        ? m_schedule.conference.left(TitleShown) + QStringLiteral("…")
        : m_schedule.conference;
    setWindowTitle(conference.isEmpty() ? tr("スケジュールから読み込む") : tr("%1 から読み込む").arg(conference));
    m_share->setText(tr("講演の長さの割合"));
    m_fixed->setText(tr("固定の長さ"));
    m_minutes->setSuffix(tr(" 分"));
    m_dayLabel->setText(tr("日："));
    m_roomLabel->setText(tr("会場："));
    m_hoursLabel->setText(tr("時間："));
    m_hoursTo->setText(tr("〜", "from one time to another"));
    m_splitLabel->setText(tr("討論："));
    m_preview->setHeaderLabels({tr("開始"), tr("番号"), tr("題目"), tr("発表者"), tr("口演"), tr("討論")});
}

void ScheduleDialog::nameDays()
{
    for (int i = 0; i < m_day->count() && i < m_schedule.days.size(); ++i)
        m_day->setItemText(i, scheduleDayName(m_schedule.days.at(i), i));
}

// A room's name is the schedule's; only a room without one is named here.
void ScheduleDialog::nameRooms()
{
    for (int i = 0; i < m_room->count(); ++i) {
        // The real name is kept as the entry's data, apart from the text shown. slot() and
        // fillRooms() read the data, so the wording for a nameless room does not reach the lookup,
        // which gets an empty string.
        const QString name = m_room->itemData(i).toString();
        m_room->setItemText(i, name.isEmpty() ? tr("（名前のない会場）") : name);
    }
}

// The sessions found, then the whole day, then hours of the chair's own.
void ScheduleDialog::nameSessions()
{
    const int count = m_session->count();
    // The last two entries are not sessions: with three sessions found the count is 5, and entries
    // 0 to 2 become sessions 1 to 3.
    for (int i = 0; i < count - 2; ++i) {
        const QVariantList hours = m_session->itemData(i).toList();
        if (hours.size() == 2) {
            m_session->setItemText(i, tr("セッション %1（%2）")
                                          .arg(shownNumber(i + 1), hoursText(hours.at(0).toTime(), hours.at(1).toTime())));
        }
    }
    // The list is empty when the day has no room; there are then no closing entries to name.
    if (count >= 2) {
        m_session->setItemText(count - 2, tr("終日"));
        m_session->setItemText(count - 1, tr("時間を指定"));
    }
}

// The rooms of the chosen day; the room chosen before stays when that day
// has it too.
void ScheduleDialog::fillRooms()
{
    // Read before clear(), which takes the choice away.
    const QString before = m_room->currentData().toString();
    // Clearing and filling change the current index. Unblocked, that would run fillSessions() on a
    // half-filled list; it is called once at the end instead.
    const QSignalBlocker blocker(m_room);
    m_room->clear();
    const int day = m_day->currentIndex();
    if (day >= 0 && day < m_schedule.days.size()) {
        for (const ScheduleRoom &room : m_schedule.days.at(day).rooms)
            m_room->addItem(QString(), room.name);
    }
    nameRooms();
    // findData() gives -1 when the new day lacks the room, which becomes the first entry.
    m_room->setCurrentIndex(std::max(0, m_room->findData(before)));
    fillSessions();
}

// The room's sessions, then the whole day. The first to begin with, or on
// the schedule's day itself the one not yet over.
void ScheduleDialog::fillSessions()
{
    const QSignalBlocker blocker(m_session);
    m_session->clear();
    const int day = m_day->currentIndex();
    // Without a day or a room the session list stays empty, but refresh() must still run to clear
    // the old preview and set the load button.
    if (day < 0 || day >= m_schedule.days.size() || m_room->currentIndex() < 0) {
        refresh();
        return;
    }
    // The box's index serves for the schedule's list too, because fillRooms() adds the rooms in
    // their order; sorting the box would break this.
    const ScheduleRoom &room = m_schedule.days.at(day).rooms.at(m_room->currentIndex());
    const QList<ScheduleSlot> sessions = sessionsOf(room);
    for (const ScheduleSlot &s : sessions)
        m_session->addItem(QString(), QVariantList{s.from, s.to});
    const bool isToday = m_schedule.days.at(day).date == QDate::currentDate();
    // In a room without sessions, index 0 is the whole day, the first entry added after them.
    const int current = isToday ? sessionAt(sessions, QTime::currentTime()) : 0;
    m_session->addItem(QString(), QVariantList{QTime(0, 0), endOfDay()});
    // This entry carries no hours: sessionPicked() finds no pair in it and leaves the boxes as
    // they stand, for the chair to edit.
    m_session->addItem(QString());
    nameSessions();
    m_session->setCurrentIndex(current);
    sessionPicked();
}

void ScheduleDialog::sessionPicked()
{
    const QVariantList hours = m_session->currentData().toList();
    if (hours.size() == 2) {
        // Setting a box emits timeChanged, which hoursEdited() would take for typing and switch
        // the choice to the chair's own hours. The flag holds that off, and also keeps the talks
        // from being read with a new start and an old end.
        m_settingHours = true;
        m_from->setTime(hours.at(0).toTime());
        m_to->setTime(hours.at(1).toTime());
        m_settingHours = false;
    }
    refresh();
}

// Hours typed by the chair: the choice of session says so.
void ScheduleDialog::hoursEdited()
{
    if (m_settingHours)
        return;
    // Without the blocker sessionPicked() would answer the change of choice and refresh a second
    // time.
    const QSignalBlocker blocker(m_session);
    m_session->setCurrentIndex(m_session->count() - 1);
    refresh();
}

// Both numbers are carried whichever way is chosen; the kind tells which one is meant.
DiscussionSplit ScheduleDialog::split() const
{
    DiscussionSplit split;
    split.kind = m_share->isChecked() ? DiscussionSplit::Kind::Share : DiscussionSplit::Kind::Fixed;
    split.percent = m_percent->value();
    split.minutes = m_minutes->value();
    return split;
}

// The one place where the controls become a programme. refresh() and accept() both go through it,
// so what is loaded is read by the same rules as what was previewed.
ProgrammeRead ScheduleDialog::slot() const
{
    return programmeFromSlot(m_schedule, m_day->currentIndex(), m_room->currentData().toString(), m_from->time(),
                             m_to->time(), split());
}

void ScheduleDialog::refresh()
{
    // Only the number belonging to the chosen way can be edited; the other keeps its value for
    // when the chair switches back.
    m_percent->setEnabled(m_share->isChecked());
    m_minutes->setEnabled(m_fixed->isChecked());
    m_preview->clear();
    const ProgrammeRead read = slot();
    QList<QTreeWidgetItem *> items;
    for (const Talk &talk : read.programme.talks) {
        auto *item = new QTreeWidgetItem;
        item->setText(Start, talk.plannedStart ? shownTime(*talk.plannedStart, false) : QString());
        item->setText(Code, talk.code);
        item->setText(Title, talk.title);
        item->setToolTip(Title, talk.title);
        item->setText(Speakers, talk.speakers.join(tr("、", "between speakers' names")));
        item->setText(TalkMinutes, shownNumber(talk.talkMinutes));
        item->setText(DiscussionMinutes, shownNumber(talk.discussionMinutes));
        for (int c : {Start, TalkMinutes, DiscussionMinutes})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // Shown as the programme will show it: marked, and why.
        if (!canTake(talk)) {
            // The reason goes on the whole row, and in the title column it replaces the full title
            // set as the tip above.
            const QString why = whyNotTaken(talk);
            for (int c = 0; c < Columns; ++c) {
                item->setForeground(c, QColor(0xb0, 0, 0));
                item->setToolTip(c, why);
            }
        }
        items.append(item);
    }
    // The tree takes ownership of the items here, and the next clear() deletes them.
    m_preview->addTopLevelItems(items);
    m_error->setText(read.error);
    m_error->setVisible(!read.ok());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(read.ok());
}

// Wide enough for the titles; placeWhereFree() falls back to the smallest.
QSize ScheduleDialog::sizeHint() const
{
    const int em = fontMetrics().height();
    // With a font 16 pixels high this asks for at least 704 by 448.
    return QDialog::sizeHint().expandedTo(QSize(44 * em, 28 * em));
}

void ScheduleDialog::accept()
{
    const ProgrammeRead read = slot();
    // The button is disabled for a programme that cannot be read, but accept() can be called
    // without it, so the reading is checked again.
    if (!read.ok())
        return;
    // Emitted before the dialog closes, with the split beside the programme so that the receiver
    // learns which way was chosen.
    emit chosen(read.programme, split());
    QDialog::accept();
}

void ScheduleDialog::showBeside()
{
    // The corner is tried only after no free place was found. Under Wayland, or once the main
    // window is gone, the dialog is shown without being placed.
    if (!placesWindowsItself() && m_mainWindow && !placeWhereFree())
        placeOverLeastClock();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// At its own size, else at its smallest.
bool ScheduleDialog::placeWhereFree()
{
    // Before the first show the style and font may not be applied yet, and the size hints depend
    // on them.
    ensurePolished();
    for (const QSize &size : {sizeHint(), minimumSizeHint()}) {
        // When neither size finds a place the dialog is left at its smallest, which is the size
        // placeOverLeastClock() then works with.
        resize(size.expandedTo(minimumSizeHint()));
        if (moveToFreePlace(this, m_mainWindow))
            return true;
    }
    return false;
}

// No free place: a corner of the screen, the one that leaves the most of the
// clock in view, and of the rest of the window.
void ScheduleDialog::placeOverLeastClock()
{
    const QScreen *screen = m_mainWindow->screen();
    if (!screen)
        return;
    const QRect clock = clockOf(m_mainWindow);
    const QList<QRect> keep = formKeepClear(m_mainWindow);
    const QRect area = screen->availableGeometry();
    // Before it is first shown it has no frame: what the usual title bar and
    // borders add, as the free place reckons it.
    const QSize size = isVisible() ? frameGeometry().size() : this->size() + QSize(2 * 4, 32 + 4);
    // right() and bottom() of a QRect are the last pixel inside, hence the + 1: in an area 1920
    // wide from 0, a dialog 708 wide starts at 1919 + 1 - 708 = 1212. The order matters as well,
    // since min_element keeps the first of equals: the top right corner wins a tie.
    const QList<QRect> corners{
        QRect(QPoint(area.right() + 1 - size.width(), area.top()), size),
        QRect(area.topLeft(), size),
        QRect(QPoint(area.right() + 1 - size.width(), area.bottom() + 1 - size.height()), size),
        QRect(QPoint(area.left(), area.bottom() + 1 - size.height()), size),
    };
    // A control under the dialog is worse than any part of the clock: the
    // chair would have to move the dialog to press it.
    const auto coversControl = [&](const QRect &r) {
        for (const char *name : {"Text1", "Text2", "Text4", "Command1", "Command3", "Command2", "Command4", "Check1", "Check2"}) {
            const QWidget *w = m_mainWindow->findChild<QWidget *>(QLatin1String(name));
            if (w && r.intersects(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
                return true;
        }
        return false;
    };
    const auto cost = [&](const QRect &r) {
        qint64 others = 0;
        for (const QRect &k : keep)
            others += areaCovered(r, k);
        // Tuples compare from the left, so a later value decides only between equals. A corner
        // over 5000 pixels of the clock but no control beats one that spares the clock and hides a
        // button.
        return std::tuple(coversControl(r), areaCovered(r, clock), others);
    };
    const QRect best = *std::min_element(corners.begin(), corners.end(),
                                         [&](const QRect &a, const QRect &b) { return cost(a) < cost(b); });
    // For a window move() places the frame, not the contents, which is why the corners were
    // reckoned with the frame's size.
    move(best.topLeft());
}

bool ScheduleDialog::coversClock() const
{
    // The frame is tested, so a title bar alone over the clock counts as covering it.
    return m_mainWindow && frameGeometry().intersects(clockOf(m_mainWindow));
}

// A clock that starts is not to be covered; a dialog the chair minimised or
// closed is left so.
void ScheduleDialog::followRun(RunState run)
{
    // The new state is stored before anything is shown or minimised. The clock's signal brings a
    // whole face, so many calls may carry an unchanged run state and end here.
    const RunState before = std::exchange(m_run, run);
    if (run == before)
        return;
    // Only leaving Ready puts the dialog away. Qt still calls a minimised window visible, so both
    // tests are needed to leave alone one the chair has minimised.
    if (before == RunState::Ready && isVisible() && !isMinimized() && coversClock()) {
        m_putAway = true;
        showMinimized();
    } else if (run == RunState::Ready && m_putAway) {
        // The flag marks a dialog that was minimised here and not by the chair. It is cleared even
        // when the chair has closed the dialog meanwhile, so that a later reset does not bring it
        // back.
        m_putAway = false;
        if (isVisible())
            showBeside();
    }
}
