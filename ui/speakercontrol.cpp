/*
 * Turns requests to open or close, and the signals of screens coming, going and changing shape,
 * into showing, moving or hiding one SpeakerScreen. The view is made at the first open() and only
 * hidden afterwards, so later openings reuse it. open() and follow() both ask screenForView()
 * where it belongs; when there is no place, open() shows an ordinary window, while follow() hides
 * the view and sets m_closedForScreen. screenAdded() reads that flag to bring the view back, and
 * setOpen() clears it, so a direct request overrides what the screens did.
 */
#include "speakercontrol.h"

#include "screenchoice.h"
#include "speakerscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

SpeakerControl::SpeakerControl(QWidget *mainWindow, const ClockSource *source, QObject *parent)
    : QObject(parent)
    , m_main(mainWindow)
    , m_source(source)
{
    connect(qApp, &QGuiApplication::screenAdded, this, &SpeakerControl::screenAdded);
    // The departing screen is handed on so that screenForView() counts it neither as a candidate
    // nor as the main window's place.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen *gone) { follow(gone); });
    for (QScreen *s : QGuiApplication::screens())
        watchScreen(s);
}

SpeakerControl::~SpeakerControl()
{
    // The view is the main window's child; had the window gone first, the QPointer is null and
    // this does nothing.
    delete m_view;
}

SpeakerScreen *SpeakerControl::view() const
{
    return m_view;
}

bool SpeakerControl::isOpen() const
{
    return m_view && m_view->isVisible();
}

void SpeakerControl::setOpen(bool open)
{
    m_closedForScreen = false;
    if (open)
        this->open();
    else
        close();
}

void SpeakerControl::chooseScreen(const QString &name)
{
    m_chosen = name;
    if (isOpen())
        open();
}

void SpeakerControl::setAlways(bool always)
{
    m_always = always;
}

void SpeakerControl::open()
{
    if (!m_view) {
        m_view = new SpeakerScreen(m_source, m_main); // a window of the main window
        m_view->installEventFilter(this);
        emit viewCreated(m_view);
    }
    watchMainWindow();
    // Taken before showing: chooseScreen() comes here with the view already open, and a mere move
    // must not emit openChanged.
    const bool wasOpen = isOpen();
    if (QScreen *screen = screenForView(nullptr))
        m_view->showFullScreenOn(screen);
    else
        m_view->showAsWindow();
    if (!wasOpen)
        emit openChanged(true);
}

void SpeakerControl::close()
{
    if (!isOpen())
        return;
    m_view->hide();
    emit openChanged(false);
}

QScreen *SpeakerControl::screenForView(QScreen *gone) const
{
    QVector<ScreenInfo> infos;
    QList<QScreen *> screens;
    for (QScreen *s : QGuiApplication::screens()) {
        if (s == gone)
            continue;
        screens.append(s);
        infos.append({s->name(), s->geometry()});
    }
    const QScreen *mainScreen = m_main->screen();
    const QRect mainGeometry = mainScreen && mainScreen != gone ? mainScreen->geometry() : QRect();
    const int i = chooseViewScreen(infos, mainGeometry, m_chosen);
    return i < 0 ? nullptr : screens[i];
}

// Keeps the full-screen view on a screen clear of the main window after a
// change of screens, or closes it when no such screen is left.
void SpeakerControl::follow(QScreen *gone)
{
    if (!isOpen() || !m_view->isOnItsOwnScreen())
        return;
    QScreen *target = screenForView(gone);
    if (!target) {
        m_view->hide();
        m_closedForScreen = true;
        emit openChanged(false);
        return;
    }
    // showFullScreenOn() hides and shows the view again, so it is spared when screen and geometry
    // already fit.
    if (target != m_view->screen() || m_view->geometry() != target->geometry())
        m_view->showFullScreenOn(target);
}

void SpeakerControl::screenAdded(QScreen *screen)
{
    watchScreen(screen);
    if (!m_always || screen->name() != m_chosen)
        return;
    // An open view may stand on another screen or as a window; it too moves to the chosen one.
    if (m_closedForScreen || isOpen()) {
        m_closedForScreen = false;
        open();
    }
}

void SpeakerControl::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { follow(); });
}

void SpeakerControl::watchMainWindow()
{
    // A widget has no QWindow until its native window exists, so each open() tries again until the
    // connection is made once.
    if (m_watchingMain || !m_main->windowHandle())
        return;
    m_watchingMain = true;
    connect(m_main->windowHandle(), &QWindow::screenChanged, this, [this] { follow(); });
}

bool SpeakerControl::eventFilter(QObject *watched, QEvent *event)
{
    // Only a close from the window system counts; close() and follow() merely hide. The filter
    // runs before the view handles the event, so the signals are queued until it has.
    if (watched == m_view && event->type() == QEvent::Close && event->spontaneous()) {
        QMetaObject::invokeMethod(this, [this] {
            emit openChanged(false);
            emit closedByUser();
        }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
