#include "programmewindow.h"

#include "besideclock.h"
#include "freeplace.h"
#include "programmefile.h"
#include "programmenumbers.h"
#include "schedule.h"
#include "session.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

enum Column { Code, Presenter, Title, PlannedStart, ActualStart, Planned, Actual, OverUnder, State, Columns };

const QString CurrentMark = QStringLiteral("▶");

// "14:10": minutes and seconds of a length.
QString length(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(shownNumber(seconds / 60), shownNumber(seconds % 60).rightJustified(2, QLatin1Char('0')));
}

// "+2:10" over the plan, "−0:45" under it (a minus sign, not a hyphen).
QString overUnder(qint64 seconds)
{
    if (seconds == 0)
        return QStringLiteral("±0:00");
    return (seconds > 0 ? QStringLiteral("+") : QStringLiteral("−")) + length(std::abs(seconds));
}

QString translated(const char *text)
{
    return QCoreApplication::translate("ProgrammeTable", text);
}

// How the status line names a talk: its number as printed, else its place.
QString talkName(const Talk &talk, int index)
{
    if (!talk.code.isEmpty())
        return talk.code;
    return QCoreApplication::translate("ProgrammeWindow", "%1 番目の講演").arg(shownNumber(index + 1));
}

QString plannedMinutes(const Talk &talk)
{
    return QStringLiteral("%1 + %2").arg(shownNumber(talk.talkMinutes), shownNumber(talk.discussionMinutes));
}

// The states a talk's row tells, the widest of which its column is made for.
const char *const States[] = {
    QT_TRANSLATE_NOOP("ProgrammeTable", "取消"),   QT_TRANSLATE_NOOP("ProgrammeTable", "予定外"),
    QT_TRANSLATE_NOOP("ProgrammeTable", "終了"),   QT_TRANSLATE_NOOP("ProgrammeTable", "講演中"),
    QT_TRANSLATE_NOOP("ProgrammeTable", "次に計時"),
};
enum StateText { Cancelled, NotTimed, Ended, Held, TimedNext };

QString stateOf(const Talk &talk, bool current)
{
    if (talk.cancelled)
        return translated(States[Cancelled]);
    if (!canTake(talk))
        return translated(States[NotTimed]);
    if (talk.actualSeconds)
        return translated(States[Ended]);
    if (current)
        return translated(States[talk.held() ? Held : TimedNext]);
    return QString();
}

const char *const Headers[Columns] = {
    QT_TRANSLATE_NOOP("ProgrammeTable", "番号"),     QT_TRANSLATE_NOOP("ProgrammeTable", "発表者"),
    QT_TRANSLATE_NOOP("ProgrammeTable", "題目"),     QT_TRANSLATE_NOOP("ProgrammeTable", "予定開始"),
    QT_TRANSLATE_NOOP("ProgrammeTable", "開始"),     QT_TRANSLATE_NOOP("ProgrammeTable", "予定（分）"),
    QT_TRANSLATE_NOOP("ProgrammeTable", "実際"),     QT_TRANSLATE_NOOP("ProgrammeTable", "差"),
    QT_TRANSLATE_NOOP("ProgrammeTable", "状態"),
};

// The least a placed window may be, frame included, so that at least a row
// of the table and the buttons can be scrolled to.
constexpr QSize SmallestFrame(240, 72);

// A window that is not shown yet has no frame; about what a title bar and
// borders add on the usual desktops.
constexpr QSize FrameExtra(8, 36);

bool placesWindowsItself()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

// The session's talks as rows. The plan's starts are computed once per change
// of the programme; every cell is made when the view asks for it, so a
// refill costs the same for eight talks as for thousands.
class ProgrammeTableModel : public QAbstractTableModel
{
public:
    explicit ProgrammeTableModel(Session *session, QObject *parent)
        : QAbstractTableModel(parent)
        , m_session(session)
    {
    }

    void refill()
    {
        beginResetModel();
        m_starts = plannedStarts(m_session->programme());
        endResetModel();
    }

    // Every header and cell worded again; rows, selection and scrolling stay.
    void retranslate()
    {
        emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, Columns - 1));
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_session->programme().talks.size());
    }

    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : Columns; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section < 0 || section >= Columns)
            return {};
        return translated(Headers[section]);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QList<Talk> &talks = m_session->programme().talks;
        if (!index.isValid() || index.row() >= talks.size())
            return {};
        const Talk &talk = talks.at(index.row());
        const bool current = index.row() == m_session->current();
        switch (role) {
        case Qt::DisplayRole:
            return text(talk, index.row(), Column(index.column()), current);
        case Qt::ToolTipRole:
            return toolTip(talk);
        case Qt::FontRole:
            if (current) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ForegroundRole:
            if (talk.cancelled)
                return QColor(Qt::gray);
            if (!canTake(talk))
                return QColor(0xB0, 0x00, 0x00);
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() >= PlannedStart && index.column() <= OverUnder)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
        }
    }

private:
    QString text(const Talk &talk, int row, Column column, bool current) const
    {
        switch (column) {
        case Code:
            return current ? CurrentMark + QLatin1Char(' ') + talk.code : talk.code;
        case Presenter:
            return talk.presenter();
        case Title:
            return QString(talk.title).replace(QLatin1Char('\n'), QLatin1Char(' '));
        case PlannedStart: {
            const QTime start = m_starts.value(row);
            return start.isValid() ? shownTime(start) : QString();
        }
        case ActualStart:
            return talk.actualStart ? shownTime(talk.actualStart->time()) : QString();
        case Planned:
            return plannedMinutes(talk);
        case Actual:
            return talk.actualSeconds ? length(*talk.actualSeconds) : QString();
        case OverUnder:
            if (!talk.actualSeconds)
                return QString();
            return overUnder(*talk.actualSeconds - 60 * qint64(talk.talkMinutes + talk.discussionMinutes));
        case State:
            return stateOf(talk, current);
        case Columns:
            break;
        }
        return QString();
    }

    static QString toolTip(const Talk &talk)
    {
        if (!talk.cancelled && !canTake(talk))
            return whyNotTaken(talk);
        QStringList lines{talk.title};
        lines.append(talk.speakers.join(QCoreApplication::translate("ProgrammeTable", "、", "between speakers' names")));
        if (!talk.affiliation.isEmpty())
            lines.append(talk.affiliation);
        return lines.join(QLatin1Char('\n'));
    }

    Session *m_session;
    QList<QTime> m_starts;
};

// A tool window of the form: the window manager keeps it above the form, and
// it comes up without taking the keyboard, which stays with the clock.
ProgrammeWindow::ProgrammeWindow(QWidget *form, Session *session, ProgrammeSteps steps)
    : QWidget(form, Qt::Tool)
    , m_form(form)
    , m_session(session)
    , m_steps(std::move(steps))
{
    setObjectName(QStringLiteral("ProgrammeWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    createControls();
    retranslate();
    connect(session, &Session::programmeChanged, this, &ProgrammeWindow::refill);
    // Nothing to show without the session: gone at once from the screen.
    connect(session, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    refill();
    if (m_form)
        m_form->installEventFilter(this);
}

ProgrammeWindow::~ProgrammeWindow() = default;

namespace {

QPushButton *button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QSpinBox *minuteBox(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Wider than any talk; what the timer cannot take is refused with its reason.
    box->setRange(-999, 999);
    return box;
}

} // namespace

void ProgrammeWindow::createControls()
{
    // Everything in a scroll area: on a small screen the window is made as
    // small as the room beside the clock, and the rest is scrolled to.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ProgrammeWindowScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ProgrammeWindowContent"));
    scroll->setWidget(content);

    m_model = new ProgrammeTableModel(m_session, this);
    m_table = new QTableView(content);
    m_table->setObjectName(QStringLiteral("ProgrammeTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    // Widths from the font, never measured over the rows: a refill of
    // thousands of talks must not hold the clock's thread.
    const QFontMetrics fm(m_table->font());
    const int em = fm.horizontalAdvance(QStringLiteral("０"));
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(Title, QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    m_table->setMinimumSize(24 * em, 3 * (fm.height() + 6));

    m_pace = new QLabel(content);
    m_pace->setObjectName(QStringLiteral("ProgrammeWindowPace"));
    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("ProgrammeWindowStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_previous = button(content, "PreviousTalkButton");
    m_next = button(content, "NextTalkButton");
    m_makeCurrent = button(content, "MakeCurrentButton");
    m_cancel = button(content, "CancelTalkButton");
    m_up = button(content, "MoveUpButton");
    m_down = button(content, "MoveDownButton");
    m_talkMinutes = minuteBox(content, "TalkMinutesBox");
    m_discussionMinutes = minuteBox(content, "DiscussionMinutesBox");
    m_setMinutes = button(content, "SetMinutesButton");
    m_save = button(content, "SaveProgrammeButton");
    m_talkLabel = new QLabel(content);
    m_talkLabel->setObjectName(QStringLiteral("TalkMinutesLabel"));
    m_discussionLabel = new QLabel(content);
    m_discussionLabel->setObjectName(QStringLiteral("DiscussionMinutesLabel"));
    m_talkMinutes->installEventFilter(this);
    m_discussionMinutes->installEventFilter(this);

    // The buttons beside the table, so that the window stays low enough for
    // the strip above the clock of a maximised window.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(m_previous, 0, 0);
    buttons->addWidget(m_next, 0, 1);
    buttons->addWidget(m_makeCurrent, 0, 2);
    buttons->addWidget(m_cancel, 1, 0);
    buttons->addWidget(m_up, 1, 1);
    buttons->addWidget(m_down, 1, 2);
    auto *minutes = new QHBoxLayout;
    minutes->addWidget(m_talkLabel);
    minutes->addWidget(m_talkMinutes);
    minutes->addWidget(m_discussionLabel);
    minutes->addWidget(m_discussionMinutes);
    minutes->addWidget(m_setMinutes);
    buttons->addLayout(minutes, 2, 0, 1, 3);
    buttons->addWidget(m_save, 3, 2);
    buttons->setRowStretch(4, 1);

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(m_table, 1);
    left->addWidget(m_pace);
    left->addWidget(m_status);

    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(8);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) {
                m_selected = now.isValid() ? now.row() : -1;
                followSelection();
            });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == Planned) {
            m_talkMinutes->setFocus();
            m_talkMinutes->selectAll();
        }
    });
    connect(m_previous, &QPushButton::clicked, this, [this] {
        step(m_steps.previousTalk, tr("前の講演にはできませんでした"));
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        step(m_steps.nextTalk, tr("次の講演にはできませんでした"));
    });
    connect(m_makeCurrent, &QPushButton::clicked, this, &ProgrammeWindow::makeSelectedCurrent);
    connect(m_cancel, &QPushButton::clicked, this, &ProgrammeWindow::toggleCancelled);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(+1); });
    connect(m_setMinutes, &QPushButton::clicked, this, &ProgrammeWindow::applyMinutes);
    connect(m_save, &QPushButton::clicked, this, &ProgrammeWindow::openSaveDialog);
}

void ProgrammeWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Every fixed text, and what depends on the session and the selection
// worded again from them; the status line keeps what it told last.
void ProgrammeWindow::retranslate()
{
    m_previous->setText(tr("前の講演"));
    m_next->setText(tr("次の講演"));
    m_makeCurrent->setText(tr("この講演にする"));
    m_up->setText(tr("上へ"));
    m_down->setText(tr("下へ"));
    m_setMinutes->setText(tr("時間を変える"));
    m_save->setText(tr("CSVで保存…"));
    m_talkLabel->setText(tr("口演"));
    m_discussionLabel->setText(tr("＋ 討論"));
    for (QSpinBox *box : {m_talkMinutes, m_discussionMinutes})
        box->setSuffix(tr(" 分"));
    m_model->retranslate();
    fitColumns();
    showSession();
    followSelection();
    if (m_saveDialog)
        nameSaveDialog(m_saveDialog);
}

// Widths from the font, never measured over the rows: a refill of thousands
// of talks must not hold the clock's thread. Each column is as wide as the
// design gives it in em, or as its heading needs in the language shown; the
// state column as its widest state.
void ProgrammeWindow::fitColumns()
{
    const QFontMetrics fm(m_table->font());
    const int em = fm.horizontalAdvance(QStringLiteral("０"));
    const int design[Columns] = {6 * em, 6 * em, 16 * em, 5 * em, 4 * em, 5 * em, 4 * em, 4 * em, 5 * em};
    QHeaderView *header = m_table->horizontalHeader();
    // What a cell adds around its text: the style's margins on each side.
    const int cellMargin = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 4;
    int widestState = 0;
    for (const char *state : States)
        widestState = std::max(widestState, fm.horizontalAdvance(translated(state)));
    for (int c = 0; c < Columns; ++c) {
        if (c == Title)
            continue; // stretched over what the others leave
        int width = std::max(design[c], header->sectionSizeHint(c));
        if (c == State)
            width = std::max(width, widestState + cellMargin);
        m_table->setColumnWidth(c, width);
    }
}

void ProgrammeWindow::showStatus(const QString &text)
{
    ++m_statusCount;
    m_status->setText(text);
}

QString ProgrammeWindow::status() const
{
    return m_status->text();
}

int ProgrammeWindow::selectedTalk() const
{
    return m_selected;
}

void ProgrammeWindow::selectTalk(int index)
{
    if (index < 0 || index >= m_model->rowCount()) {
        m_table->selectionModel()->clear();
        m_selected = -1;
        followSelection();
        return;
    }
    m_table->selectRow(index);
    m_table->setCurrentIndex(m_model->index(index, Code));
    m_table->scrollTo(m_model->index(index, Code));
}

// The whole table again, as the session now is; the selection stays on its
// row (a moved talk is selected where it went, by moveSelected).
void ProgrammeWindow::refill()
{
    const int keep = m_selected;
    m_model->refill();
    showSession();
    m_previous->setEnabled(m_session->previousIndex() >= 0);
    m_next->setEnabled(m_session->nextIndex() >= 0);
    m_save->setEnabled(m_session->isLoaded());
    m_selected = -1;
    // Nothing chosen yet: the current talk, whose minutes the boxes then show.
    selectTalk(keep >= 0 ? std::min(keep, m_model->rowCount() - 1) : m_session->current());
    // A new current talk is brought into sight.
    const int current = m_session->current();
    if (current >= 0 && std::exchange(m_shownCurrent, current) != current)
        m_table->scrollTo(m_model->index(current, Code));
}

// The window's title and the pace line, worded from the session as it is.
void ProgrammeWindow::showSession()
{
    // The pace in the interface's language now: the session's face keeps the
    // words of when it was made.
    const QString line = paceLine(m_session->pace());
    const std::optional<QTime> end = plannedEnd(m_session->programme());
    if (!m_session->isLoaded())
        m_pace->setText(tr("プログラムは読み込まれていません"));
    else if (!line.isEmpty())
        m_pace->setText(line);
    else if (end)
        m_pace->setText(tr("終了予定 %1").arg(shownTime(*end)));
    else
        m_pace->setText(QString());
    // The session and its room in the title, as the printed programme heads it.
    QString title = tr("プログラム表");
    for (const QString &part : {m_session->programme().session, m_session->programme().room}) {
        if (!part.isEmpty())
            title = tr("%1　%2", "the window's title, then the session or its room").arg(title, part);
    }
    setWindowTitle(title);
}

// The buttons that act on the selected talk follow it.
void ProgrammeWindow::followSelection()
{
    const QList<Talk> &talks = m_session->programme().talks;
    const bool selected = m_selected >= 0 && m_selected < talks.size();
    const Talk talk = selected ? talks.at(m_selected) : Talk();
    const bool isCurrent = selected && m_selected == m_session->current();
    m_makeCurrent->setEnabled(selected && !isCurrent && !talk.cancelled && canTake(talk));
    m_cancel->setText(talk.cancelled ? tr("取消を戻す") : tr("取消"));
    m_cancel->setEnabled(selected && !(isCurrent && !talk.cancelled));
    m_up->setEnabled(selected && m_selected > 0);
    m_down->setEnabled(selected && m_selected < talks.size() - 1);
    m_talkMinutes->setEnabled(selected);
    m_discussionMinutes->setEnabled(selected);
    m_setMinutes->setEnabled(selected);
    showSelectedMinutes();
}

// The selected talk's minutes in the boxes; on a refill for the same talk
// with the same minutes (its clock started, say), what the chair is typing
// there stays.
void ProgrammeWindow::showSelectedMinutes(bool always)
{
    const QList<Talk> &talks = m_session->programme().talks;
    if (m_selected < 0 || m_selected >= talks.size())
        return;
    const Talk &talk = talks.at(m_selected);
    const std::pair<int, int> minutes{talk.talkMinutes, talk.discussionMinutes};
    if (!always && m_minutesRow == m_selected && m_minutesShown == minutes)
        return;
    m_minutesRow = m_selected;
    m_minutesShown = minutes;
    m_talkMinutes->setValue(minutes.first);
    m_discussionMinutes->setValue(minutes.second);
}

// A step through the room; its refusal comes as a hint, which the status
// line shows. A refusal without one is told here.
void ProgrammeWindow::step(const std::function<bool()> &how, const QString &refused)
{
    if (!how)
        return;
    const quint64 before = m_statusCount;
    if (!how() && m_statusCount == before)
        showStatus(refused);
    else if (m_statusCount == before)
        showStatus(QString());
}

void ProgrammeWindow::makeSelectedCurrent()
{
    const int index = m_selected;
    if (index < 0 || !m_steps.makeCurrent)
        return;
    step([this, index] { return m_steps.makeCurrent(index); }, tr("この講演にはできませんでした"));
}

void ProgrammeWindow::toggleCancelled()
{
    const QList<Talk> &talks = m_session->programme().talks;
    const int index = m_selected;
    if (index < 0 || index >= talks.size())
        return;
    const bool cancel = !talks.at(index).cancelled;
    if (cancel && index == m_session->current()) {
        showStatus(tr("いまの講演は取り消せません。先に次の講演に進んでください"));
        return;
    }
    const QString name = talkName(talks.at(index), index);
    m_session->setCancelled(index, cancel);
    showStatus(cancel ? tr("%1 を取り消しました").arg(name) : tr("%1 の取消を戻しました").arg(name));
}

void ProgrammeWindow::moveSelected(int by)
{
    const int from = m_selected;
    const int to = from + by;
    if (from < 0 || to < 0 || to >= m_model->rowCount())
        return;
    m_selected = to; // the refill keeps the moved talk selected
    m_session->move(from, to);
    showStatus(QString());
}

// A value the timer cannot take is refused with the reason, changing
// nothing. The current talk's new minutes go into the minute boxes while the
// clock is ready (the room makes it current again); otherwise the run goes
// on with what it was started with.
void ProgrammeWindow::applyMinutes()
{
    const QList<Talk> &talks = m_session->programme().talks;
    const int index = m_selected;
    if (index < 0 || index >= talks.size())
        return;
    Talk changed = talks.at(index);
    changed.talkMinutes = m_talkMinutes->value();
    changed.discussionMinutes = m_discussionMinutes->value();
    if (!canTake(changed)) {
        showStatus(tr("この時間にはできません: %1").arg(whyNotTaken(changed)));
        showSelectedMinutes(true);
        return;
    }
    if (!m_session->setMinutes(index, changed.talkMinutes, changed.discussionMinutes)) {
        showStatus(tr("この時間にはできません"));
        showSelectedMinutes(true);
        return;
    }
    const QString done = tr("%1 の時間を %2 分にしました").arg(talkName(changed, index), plannedMinutes(changed));
    if (index != m_session->current() || !m_steps.makeCurrent) {
        showStatus(done);
        return;
    }
    if (m_steps.makeCurrent(index))
        showStatus(tr("%1（時間の欄にも入れました）", "what was done, then that the minute boxes have it too").arg(done));
    else
        showStatus(tr("%1。計時中のため時間の欄は変えていません", "what was done, then why the minute boxes do not have it")
                       .arg(done));
}

// The file it came from when that was CSV, else where this window saved it
// last, else a CSV of the same name beside the file it came from.
QString ProgrammeWindow::suggestedSavePath() const
{
    if (!m_savedTo.isEmpty())
        return m_savedTo;
    const QString from = m_session->path();
    if (from.isEmpty())
        return QDir::current().filePath(ProgrammeFileName);
    const QFileInfo info(from);
    if (info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return from;
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv"));
}

// Never modal: the clock's window keeps its buttons and keys while the chair
// picks a file. An existing file is replaced without a question, since the
// save keeps a backup of it.
void ProgrammeWindow::openSaveDialog()
{
    if (m_saveDialog) {
        m_saveDialog->raise();
        m_saveDialog->activateWindow();
        return;
    }
    auto *dialog = newFileDialog(this, QString(), QFileDialog::AcceptSave);
    dialog->setObjectName(QStringLiteral("ProgrammeSaveDialog"));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    nameSaveDialog(dialog);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->selectFile(suggestedSavePath());
    connect(dialog, &QFileDialog::fileSelected, this, &ProgrammeWindow::save);
    m_saveDialog = dialog;
    showBesideClock(dialog, m_form);
}

void ProgrammeWindow::nameSaveDialog(QFileDialog *dialog)
{
    dialog->setWindowTitle(tr("プログラムをCSVで保存"));
    const QStringList filters{tr("CSV (*.csv)"), tr("すべてのファイル (*)")};
    const int chosen = std::max(0, int(dialog->nameFilters().indexOf(dialog->selectedNameFilter())));
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.value(chosen, filters.first()));
}

void ProgrammeWindow::keepSaveDialogOffTheClock(bool running)
{
    keepOffTheClock(m_saveDialog, m_form, running, m_saveDialogPutAway);
}

void ProgrammeWindow::save(const QString &path)
{
    if (!m_session->isLoaded()) {
        showStatus(tr("保存するプログラムがありません"));
        return;
    }
    const ProgrammeSave saved = saveProgrammeCsv(path, m_session->programme());
    if (!saved.ok) {
        showStatus(tr("保存できませんでした: %1").arg(saved.reason));
        return;
    }
    m_savedTo = path;
    showStatus(tr("保存しました: %1").arg(QDir::toNativeSeparators(path)));
}

void ProgrammeWindow::showBeside()
{
    if (!m_form) {
        show();
        return;
    }
    if (!placesWindowsItself()) {
        layout()->activate();
        const QSize extra = isVisible() ? frameGeometry().size() - size() : FrameExtra;
        const QSize wanted = sizeHint().expandedTo(QSize(1100, 320)) + extra;
        const QScreen *screen = m_form->screen();
        const QList<QRect> keep = formKeepClear(m_form);
        const QWidget *clock = m_form->findChild<QWidget *>(QStringLiteral("Label3"));
        QRect place;
        if (screen)
            place = freePlace(screen->availableGeometry(), m_form->frameGeometry(), keep, wanted);
        if (place.isNull() && screen && clock) {
            const QRect clockRect(clock->mapToGlobal(QPoint(0, 0)), clock->size());
            place = leastCoveringPlace(screen->availableGeometry(), clockRect, keep, wanted, SmallestFrame);
        }
        if (!place.isNull()) {
            resize(place.size() - extra);
            move(place.topLeft());
            m_placedAt = pos();
            m_placed = true;
        }
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
}

bool ProgrammeWindow::isWherePlaced() const
{
    return m_placed && pos() == m_placedAt;
}

bool ProgrammeWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Follows the clock's window while it is laid out (maximised after it
    // was shown) until the chair moves this one somewhere of their own.
    if (watched == m_form && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (!m_placed || isWherePlaced())
            showBeside();
    }
    // Enter in a minute box sets the minutes, as the button does.
    if ((watched == m_talkMinutes || watched == m_discussionMinutes) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyMinutes();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
