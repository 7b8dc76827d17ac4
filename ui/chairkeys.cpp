/*
 * Turns key presses in the registered windows into button clicks, talk steps or signals. An event
 * filter on the whole application sees a key before its receiver does: eventFilter() decides
 * whether it is the chair's, and handle() returns true to swallow it or false to let it travel on.
 * The clock's run state is read afresh at each press.
 */
#include "chairkeys.h"

#include "form1.h"
#include "programmeroom.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

ChairKeys::ChairKeys(Form1 *form, QObject *parent)
    : QObject(parent)
    , m_form(form)
{
    m_windows.append(form);
    qApp->installEventFilter(this);
}

void ChairKeys::addWindow(QWidget *window)
{
    // Windows are only compared by address, never dereferenced.
    m_windows.append(window);
}

void ChairKeys::attachProgramme(ProgrammeRoom *programme)
{
    m_programme = programme;
}

bool ChairKeys::isOurs(QObject *receiver) const
{
    const auto *widget = qobject_cast<QWidget *>(receiver);
    // A control counts through its top-level window, so a dialog opened from a registered window
    // is not ours.
    return widget && m_windows.contains(widget->window());
}

bool ChairKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isOurs(watched))
        return false;
    // A minute box keeps every key for its text.
    if (qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        return false;
    return handle(static_cast<QKeyEvent *>(event));
}

bool ChairKeys::handle(const QKeyEvent *key)
{
    // Ctrl+P or Shift+F1 passes through untouched; keypad keys still count.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const RunState run = m_form->clockSource()->face().run;
    const bool fullScreen = m_form->isFullScreen();
    // A held key repeats; a clicker's press is one step, never several.
    if (key->isAutoRepeat())
        return key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp;
    switch (key->key()) {
    case Qt::Key_PageDown:
        m_form->press(run == RunState::Ready ? RunButton::StartReset : RunButton::StopContinue);
        return true;
    case Qt::Key_PageUp:
        // A press that fits neither branch is still swallowed.
        if (run == RunState::Paused)
            m_form->press(RunButton::StartReset);
        else if (run == RunState::Ready && m_programme)
            m_programme->stepAfterHeldTalk();
        return true;
    case Qt::Key_N:
    case Qt::Key_P:
        // With no programme the letter goes on to the focused control.
        return m_programme && m_programme->stepKey(key->key() == Qt::Key_N);
    case Qt::Key_F1:
        m_form->pressHelp();
        return true;
    case Qt::Key_F2:
        emit speakerScreenToggled();
        return true;
    case Qt::Key_F11:
        emit fullScreenRequested(!fullScreen);
        return true;
    case Qt::Key_Escape:
        if (!fullScreen)
            return false;
        emit fullScreenRequested(false);
        return true;
    default:
        return false;
    }
}
