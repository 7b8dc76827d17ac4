/*
 * Runs the stored wording when it is set and again after each language change.
 */
#include "wordedbuttonbox.h"

#include <QEvent>

WordedButtonBox::WordedButtonBox(StandardButtons buttons, QWidget *parent)
    : QDialogButtonBox(buttons, parent)
{
}

void WordedButtonBox::setWording(std::function<void()> wording)
{
    m_wording = std::move(wording);
    if (m_wording)
        m_wording();
}

bool WordedButtonBox::event(QEvent *event)
{
    // The base class goes first, since its own rewording would overwrite ours.
    const bool handled = QDialogButtonBox::event(event);
    if (event->type() == QEvent::LanguageChange && m_wording)
        m_wording();
    return handled;
}
