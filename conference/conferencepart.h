#pragma once

#include "clockface.h"

#include <QString>

#include <functional>

class QWidget;
class Session;

// Between the program and the conference link, which lives in the plug-in
// "tavrin-conference" with libmosquitto and Qt Network, loaded the first
// time a room joins or the overview opens. Nothing of it is loaded, linked
// or connected otherwise. The plug-in calls nothing of the program: what it
// needs comes in a ConferenceHost.
struct ConferenceHost
{
    QWidget *window = nullptr;          // the timer's window; null for the overview alone
    const ClockSource *source = nullptr; // null for the overview alone
    const Session *session = nullptr;    // may be null
    QString startDirectory;              // the options file is the one there
    // Told whenever the room joined or left, or failed to join.
    std::function<void(bool joined)> switched;
};

class ConferencePart
{
public:
    virtual ~ConferencePart() = default;

    // At start-up: joins with `settingsFile` (--conference=FILE) when given,
    // else when the options file's [conference] says enabled=true.
    virtual void joinAtLaunch(const QString &settingsFile) = 0;
    // From the menu: the join window (non-modal) with the settings to edit,
    // or to read from an organiser's file; joining remembers them.
    virtual void showJoinWindow() = 0;
    // Leaves the conference and remembers enabled=false.
    virtual void leave() = 0;
    virtual bool isJoined() const = 0;
    // The overview window, with the settings of `settingsFile`, else of the
    // options file.
    virtual void openOverview(const QString &settingsFile) = 0;
};

inline constexpr char ConferencePluginName[] = "tavrin-conference";
// ConferencePart *tavrin_conference_open(const ConferenceHost &): owned by the caller.
inline constexpr char ConferencePluginEntry[] = "tavrin_conference_open";
using OpenConferencePart = ConferencePart *(*)(const ConferenceHost &host);
