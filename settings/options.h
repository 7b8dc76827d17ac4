#pragma once

#include <QString>
#include <QVariant>

inline const QString OptionsFileName = QStringLiteral("Tavrin-options.ini");

// The choices that live beside "Tavrin.cfg", which keeps its own nine lines.
// Each feature has a group of its own in the file.
struct Options
{
    bool speakerOpen = false;   // [speaker] open
    QString speakerScreen;      // [speaker] screen; empty: the first one clear of the window
    bool speakerAlways = false; // [speaker] always: back by itself when that screen is
    bool fullScreen = false;    // [window] fullscreen: the window opens full screen
    bool logTalks = false;      // [log] enabled
    QString programmeFile;      // [programme] file: the programme opened last
    bool programmeOnSpeaker = true; // [programme] speaker: the speaker screen names the talk
    int discussionShare = 20;   // [programme] discussion: % of a schedule event's length
    QString language;           // [interface] language: "ja" or "en"; empty: not chosen
};

namespace OptionKey {
inline const QString SpeakerOpen = QStringLiteral("speaker/open");
inline const QString SpeakerScreen = QStringLiteral("speaker/screen");
inline const QString SpeakerAlways = QStringLiteral("speaker/always");
inline const QString FullScreen = QStringLiteral("window/fullscreen");
inline const QString LogTalks = QStringLiteral("log/enabled");
inline const QString ProgrammeFile = QStringLiteral("programme/file");
inline const QString ProgrammeOnSpeaker = QStringLiteral("programme/speaker");
inline const QString DiscussionShare = QStringLiteral("programme/discussion");
inline const QString Language = QStringLiteral("interface/language");
} // namespace OptionKey

struct OptionsLoad
{
    Options options;
    // Empty when every choice was read or the file is simply not there;
    // otherwise what was taken at its default and why, in the interface's
    // language at the moment the file was read.
    QString problem;
};

struct OptionWrite
{
    bool ok = false;
    QString reason; // when !ok, in the interface's language of the moment
};

// "Tavrin-options.ini" in the start folder, an INI file in QSettings' format,
// read only if it is a regular file (see IniCopy). Reading never fails: a
// missing, unreadable or garbled file, or a value out of place, gives that
// choice its default. A write changes one key and keeps every other one, also
// those of features this class does not know, and replaces the file
// atomically; it refuses to replace anything but a regular file.
class OptionsFile
{
public:
    explicit OptionsFile(const QString &directory);

    QString path() const { return m_path; }
    OptionsLoad load() const;
    OptionWrite write(const QString &key, const QVariant &value) const;

private:
    QString m_path;
};
