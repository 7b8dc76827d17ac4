#pragma once

#include <QObject>
#include <QPointer>

class Form1;
class ProgrammeRoom;
class QKeyEvent;
class QWidget;

// The keys of a chair who watches the hall: PageDown (a presenter clicker's
// "next") for Start, Stop or Continue, PageUp ("previous") for Reset, F1 for
// the help, F2 for the speaker screen, F11 and Escape for full screen. They
// act while the main window or the speaker screen is active and no minute
// box has the focus, each through the click of the button it stands for, so
// a key whose button would do nothing does nothing.
//
// With a programme loaded, N and P step to the next and previous talk, and
// PageUp in Ready steps to the next talk once the current one has been held:
// a clicker's "previous" resets a stopped clock, pressed again moves on to
// the next talk, and pressed a third time does nothing. Talks change only in
// Ready; outside it N and P only bring a hint, so no key can skip a talk
// during a run. The arrow keys keep moving the focus between the controls.
// With no programme loaded, N and P are not the chair's keys.
class ChairKeys : public QObject
{
    Q_OBJECT

public:
    explicit ChairKeys(Form1 *form, QObject *parent = nullptr);

    // A further window whose keys count as the main window's.
    void addWindow(QWidget *window);
    // The programme whose talks N, P and PageUp step through.
    void attachProgramme(ProgrammeRoom *programme);

signals:
    void speakerScreenToggled();
    void fullScreenRequested(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOurs(QObject *receiver) const;
    bool handle(const QKeyEvent *key);

    Form1 *m_form;
    QList<QWidget *> m_windows;
    QPointer<ProgrammeRoom> m_programme;
};
