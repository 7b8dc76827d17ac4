#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// How a room's timer, or the organisers' overview, meets the conference: an
// MQTT broker, the conference's id and the room's name. They live in the
// group [conference] of an INI file: the options file of the start folder,
// or a file the organisers hand to every room (`--conference=FILE`,
// `--overview=FILE`), in the same format:
//
//   [conference]
//   host=broker.example.org
//   port=8883
//   tls=true
//   cafile=ca.crt            ; relative to the file's own folder
//   user=room-b
//   passwordfile=room-b.pw   ; one line, readable by its owner only
//   id=jsai2027
//   room=B会場
//   plain=false              ; true: TCP without TLS or password allowed
//   enabled=true             ; options file only: join at start-up
//
// Nothing here connects: the settings are read, checked and named. Qt Core.
struct ConferenceSettings
{
    QString host;
    quint16 port = 8883;
    bool tls = true;
    QString caFile;       // absolute once read; empty: the system's certificates
    QString user;
    QString passwordFile; // absolute once read; empty: no password
    QString conference;   // the conference id, a topic level
    QString room;         // the room's name, a topic level; the overview needs none
    // The organisers asked for a broker without TLS, or without a password:
    // only then is such a set-up accepted, and the window says it is open.
    bool plainAllowed = false;
    bool enabled = false; // [conference] enabled, in the options file

    bool operator==(const ConferenceSettings &o) const;
};

namespace ConferenceKey {
inline const QString Host = QStringLiteral("conference/host");
inline const QString Port = QStringLiteral("conference/port");
inline const QString Tls = QStringLiteral("conference/tls");
inline const QString CaFile = QStringLiteral("conference/cafile");
inline const QString User = QStringLiteral("conference/user");
inline const QString PasswordFile = QStringLiteral("conference/passwordfile");
inline const QString Conference = QStringLiteral("conference/id");
inline const QString Room = QStringLiteral("conference/room");
inline const QString Plain = QStringLiteral("conference/plain");
inline const QString Enabled = QStringLiteral("conference/enabled");
} // namespace ConferenceKey

struct ConferenceSettingsLoad
{
    ConferenceSettings settings;
    bool present = false; // the file has a [conference] group
    // Empty when the file was read (or is simply not there); else, in the
    // interface's language, naming the file, why it could not be.
    QString problem;
};

// Reads the [conference] group of the INI file at `path` through the safe
// opener. Relative paths of files in it are taken from that file's folder.
ConferenceSettingsLoad readConferenceSettings(const QString &path);

enum class ConferenceRole { Room, Overview };

// Empty when the settings can be used for `role`; else, in the interface's
// language, what is missing or wrong (no host, an id or room that is no topic level, TLS off
// or no password without plainAllowed, ...).
QString whyNotUsable(const ConferenceSettings &settings, ConferenceRole role);

// A name that can stand as one level of a topic: 1 to 64 characters, none
// of them '/', '+', '#', a control character or NUL, not starting with '$'.
// Nor any that a reader could not see or tell apart: no invisible format
// character (a right-to-left override), line separator, noncharacter, lone
// surrogate or U+FFFD, and no space at either end.
bool isTopicLevel(const QString &name);

struct PasswordRead
{
    QByteArray password; // the first line, without its line end
    QString problem;     // for the chair, naming the file; empty when read
};

// The password file: a regular file of at most 4 KiB, owned by the user
// running the timer and readable by nobody else (mode 0600 or 0400); the
// password is never logged, shown or written anywhere.
PasswordRead readPasswordFile(const QString &path);

// The topics, all under tavrin/<conference>/.
QString stateTopic(const QString &conference, const QString &room);  // .../<room>/state
QString noticeTopic(const QString &conference, const QString &room); // .../<room>/notice
QString allStatesFilter(const QString &conference);                  // tavrin/<conference>/+/state
// The room level of a topic under the conference, or empty when `topic` is
// no room state topic of it.
QString roomOfStateTopic(const QString &conference, const QString &topic);
