#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ClockSource;
class QScreen;
class QWidget;
class SpeakerScreen;

// Where the speaker screen is, and whether it is there at all. It opens full
// screen on the chosen screen, or on the first screen the main window is not
// on, and as an ordinary window when there is no such screen. As screens come
// and go it moves to another screen clear of the main window, or closes when
// there is none; it comes back by itself only to the chosen screen, and only
// when the user asked for it always to go there.
class SpeakerControl : public QObject
{
    Q_OBJECT

public:
    SpeakerControl(QWidget *mainWindow, const ClockSource *source, QObject *parent = nullptr);
    ~SpeakerControl() override;

    bool isOpen() const;
    void setOpen(bool open);

    // The name of the chosen screen; empty for the first one clear of the
    // main window.
    QString chosenScreen() const { return m_chosen; }
    void chooseScreen(const QString &name);
    bool always() const { return m_always; }
    void setAlways(bool always);

    // The view while it exists, for the menu and for tests.
    SpeakerScreen *view() const;

signals:
    void viewCreated(SpeakerScreen *view);
    void openChanged(bool open);
    // The user closed the ordinary window through its close box.
    void closedByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void close();
    void follow(QScreen *gone = nullptr);
    void screenAdded(QScreen *screen);
    void watchScreen(QScreen *screen);
    void watchMainWindow();
    QScreen *screenForView(QScreen *gone) const;

    QWidget *m_main;
    const ClockSource *m_source;
    QPointer<SpeakerScreen> m_view;
    QString m_chosen;
    bool m_always = false;
    bool m_watchingMain = false;
    // Closed because no screen was left for it, not by the user.
    bool m_closedForScreen = false;
};
