/*
 * Reads the run state from a button caption and the running flag, and passes a face on to
 * connected views only when it differs from the last one.
 */
#include "clockface.h"

#include "runcontrol.h"

RunState runStateOf(const QString &caption1, Int16 sw)
{
    if (isReady(caption1))
        return RunState::Ready;
    return sw == 1 ? RunState::Running : RunState::Paused;
}

bool ClockFace::operator==(const ClockFace &o) const
{
    return text == o.text && colour == o.colour && banners == o.banners
        && talkCaption == o.talkCaption && discussionCaption == o.discussionCaption
        && overCaption == o.overCaption && run == o.run && caption1 == o.caption1
        && caption3 == o.caption3 && face1 == o.face1 && face3 == o.face3;
}

const ClockFace &ClockSource::face() const
{
    return m_face;
}

void ClockSource::publish(const ClockFace &face)
{
    if (face == m_face)
        return;
    // Stored before the signal, so a slot that calls face() reads the new one.
    m_face = face;
    emit changed(m_face);
}
