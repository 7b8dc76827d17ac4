#pragma once

#include "clockface.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// The small window that tells the room where the clock is: the view's and
// the remote's addresses, each with a QR code for a phone's camera. It
// never takes the focus from the main window, stays above it (a tool window
// of it), and stands where it covers nothing of it, until the user moves it.
// On a screen too small for a free place beside the clock (a projector's
// 1280x800), it stands over the clock while the clock is ready, which is
// not yet worth watching, and when the clock starts it shrinks to the view's
// code alone in the free part of the top strip, or else gets out of the way
// until the clock is ready again.
class AddressWindow : public QWidget
{
    Q_OBJECT

public:
    AddressWindow(QWidget *form, const ClockSource *source);

    // `others`: more addresses of this computer the view answers on;
    // `thisComputerOnly`: there is no network, the view opens here alone.
    void setAddresses(const QString &view, const QString &remote, const QStringList &others = {},
                      bool thisComputerOnly = false);
    void setPages(int count);
    // Shows the window where it covers nothing at the largest QR size that
    // fits; over the clock while it is ready, when nothing fits.
    void showBeside();

    QString viewAddress() const { return m_view; }
    QString remoteAddress() const { return m_remote; }
    // Showing the view's part alone, in the top strip of a small screen.
    bool isCompact() const { return m_compact; }
    // Standing over the clock, which is ready.
    bool isOverClock() const { return m_overClock; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Form { Whole, ViewCode, ViewAddress };

    void retranslate();
    static QString addressSeparator();
    void setModuleSize(int pixels);
    void setForm(Form form);
    bool showInFreePlace(Form form);
    void showOverClock();
    void showOutOfTheWay();
    void followRun(RunState run);
    bool isWherePlaced() const;

    QPointer<QWidget> m_form;
    QString m_view;
    QString m_remote;
    QStringList m_others;
    bool m_thisComputerOnly = false;
    int m_pageCount = 0;
    QLabel *m_viewCode = nullptr;
    QLabel *m_viewHeading = nullptr;
    QLabel *m_remoteHeading = nullptr;
    QLabel *m_remoteCode = nullptr;
    QLabel *m_viewText = nullptr;
    QLabel *m_remoteText = nullptr;
    QLabel *m_othersText = nullptr;
    QLabel *m_pages = nullptr;
    QPushButton *m_hideRemote = nullptr;
    QPoint m_placedAt;
    bool m_placed = false;
    bool m_compact = false;
    bool m_overClock = false;
    bool m_outOfTheWay = false; // minimised here until the clock is ready
    RunState m_run = RunState::Ready;
};
