#pragma once

#include <QObject>

class Form1;
class QKeyEvent;
class QWidget;

// The keys of a chair who watches the hall: PageDown (a presenter clicker's
// "next") for Start, Stop or Continue, PageUp ("previous") for Reset, F1 for
// the help, F2 for the speaker screen, F11 and Escape for full screen. They
// act while the main window or the speaker screen is active and no minute
// box has the focus, each through the click of the button it stands for, so
// a key whose button would do nothing does nothing.
class ChairKeys : public QObject
{
    Q_OBJECT

public:
    explicit ChairKeys(Form1 *form, QObject *parent = nullptr);

    // A further window whose keys count as the main window's.
    void addWindow(QWidget *window);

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
};
