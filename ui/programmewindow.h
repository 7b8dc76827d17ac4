#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QFileDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class Session;
class ProgrammeTableModel;

// How the window changes which talk is current. The room gives these, with
// its rule that a talk is made current only while the clock is ready; each
// says whether it did, and tells why not through the hint the window shows.
struct ProgrammeSteps
{
    std::function<bool(int index)> makeCurrent;
    std::function<bool()> nextTalk;
    std::function<bool()> previousTalk;
};

// The chair's table of the session: every talk with its planned and actual
// start, planned and actual minutes, how far over or under it ran, and
// whether it is cancelled or cannot be timed; the current talk marked. Under
// it the session's pace, buttons to step, cancel, move and retime talks, and
// to save the programme as CSV. It follows the session's changes only (no
// timer of its own), is never modal, stands where it never covers the clock,
// and comes up without taking the keyboard from the clock's window.
//
// A change of the current talk's minutes is entered into the minute boxes
// again while the clock is ready; while it runs or is stopped the talk's
// plan changes and the boxes keep what the run is timed by.
class ProgrammeWindow : public QWidget
{
    Q_OBJECT

public:
    ProgrammeWindow(QWidget *form, Session *session, ProgrammeSteps steps);
    ~ProgrammeWindow() override;

    // Shows the window beside the clock's window, or where it covers the
    // least of it, never over the clock; brings it back when it is shown.
    void showBeside();

    // One line in the window's status line, until the next one.
    void showStatus(const QString &text);
    QString status() const;

    // The save dialog, when it stands over the clock because there was no
    // room beside it, is put away while a talk is timed and comes back when
    // the clock is reset.
    void keepSaveDialogOffTheClock(bool running);

    // The talk selected in the table; -1 for none.
    int selectedTalk() const;
    void selectTalk(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createControls();
    void retranslate();
    void fitColumns();
    void refill();
    void showSession();
    void followSelection();
    void step(const std::function<bool()> &how, const QString &refused);
    void makeSelectedCurrent();
    void toggleCancelled();
    void moveSelected(int by);
    void showSelectedMinutes(bool always = false);
    void applyMinutes();
    void openSaveDialog();
    void nameSaveDialog(QFileDialog *dialog);
    void save(const QString &path);
    QString suggestedSavePath() const;
    bool isWherePlaced() const;

    QPointer<QWidget> m_form;
    QPointer<Session> m_session;
    ProgrammeSteps m_steps;
    ProgrammeTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_pace = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_makeCurrent = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QLabel *m_talkLabel = nullptr;
    QLabel *m_discussionLabel = nullptr;
    QSpinBox *m_talkMinutes = nullptr;
    QSpinBox *m_discussionMinutes = nullptr;
    QPushButton *m_setMinutes = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<QFileDialog> m_saveDialog;
    QString m_savedTo;     // where the programme was last saved from here
    bool m_saveDialogPutAway = false;
    int m_selected = -1;
    int m_shownCurrent = -1;   // the current talk the table last showed
    int m_minutesRow = -1;     // whose minutes the boxes were last given
    std::pair<int, int> m_minutesShown;
    quint64 m_statusCount = 0; // each status shown counts
    QPoint m_placedAt;
    bool m_placed = false;
};
