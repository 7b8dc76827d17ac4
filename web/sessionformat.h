#pragma once

#include "programme.h"
#include "session.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What travels to the pages of the session: made once per change and sent
// to every connection, never at a tick. Every text is a JSON string that
// the page sets as text, never as markup.

// A text longer than this (a title pasted with its abstract) is cut on the
// way to the page, which shows a line of it anyway.
inline constexpr int MaxWireText = 200;
// The whole list stays well inside what one page may have queued
// (WebService::MaxBacklogBytes); a programme longer than that is sent from
// a little before its current talk on, with what was left out counted.
inline constexpr int MaxListBytes = 32 * 1024;

// The current and the next talk and the pace line, for the clock's page:
// {"seq":n,"session":{"loaded":true,"name":..,"room":..,"current":{..}|null,"next":{..}|null,"pace":..}}
QByteArray sessionMessage(const SessionFace &face, quint64 seq);
// The message to the speaker: {"seq":n,"message":{"text":..,"serial":k}};
// an empty text when none is shown.
QByteArray speakerMessageMessage(const QString &text, quint64 serial, quint64 seq);
// The whole session for the list page, the same bytes for the same table:
// {"programme":{"loaded":..,"name":..,"room":..,"pace":..,"first":k,"total":n,"talks":[..]}}
QByteArray programmeMessage(const Programme &programme, int current, const QString &paceLine);
// What only a remote is told at its start: the preset messages, the longest
// free text and whether the programme's next talk can be asked for.
QByteArray remoteMessage(const QStringList &presets, int maxLength, bool nextTalk, quint64 seq);
// A one-line hint for a remote whose request was refused.
QByteArray hintMessage(const QString &text, quint64 seq);

// "+1:20" over the plan, "−0:40" under it, "±0:00" on it.
QString overUnderText(qint64 seconds);
