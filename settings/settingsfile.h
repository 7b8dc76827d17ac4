#pragma once

#include "timerstate.h"

#include <QByteArray>
#include <QString>

inline const QString SettingsFileName = QStringLiteral("Tavrin.cfg");

// A file is written back in the encoding it was read in; a new file is code
// page 932 (Shift-JIS).
enum class TextEncoding { ShiftJis, Utf8 };

// Why a settings file could not be taken. line is the line of the file to
// blame, counted from 1 as an editor shows it (1..9 when the four numbers
// stand on lines 1 and 2; up to 11 when they are spread one per line), or 0
// when the problem is not tied to one line (the file cannot be opened, say).
// reason is a short phrase without a final "。", e.g.
// "「8.5」は整数ではありません", in the interface's language at the moment the
// file was read: it stays in that language when it is shown later.
struct SettingsError
{
    int line = 0;
    QString reason;
};

struct LoadResult
{
    enum class Status { Missing, Loaded, Unreadable };
    Status status = Status::Missing;
    TextEncoding encoding = TextEncoding::ShiftJis;
    SettingsError error; // only for Unreadable
};

// Fills the eleven stored fields of state (time1 .. message4) all from
// "Tavrin.cfg" in directory, or all from the start-up values when the file is
// missing or unreadable. Never writes anything.
LoadResult LoadSettings(TimerState &state, const QString &directory = QStringLiteral("."));

// The bytes of a settings file -> the eleven stored fields. On Loaded, state
// holds the file's values; on Unreadable, the start-up values and the error.
// encoding is the one the bytes were read in, for writing them back. Touches
// nothing but state, so it can be fed any bytes.
LoadResult parseSettings(const QByteArray &bytes, TimerState &state);

// The message for the user about an unreadable file, in the interface's
// language: which line, what is wrong, that the start-up values are used and
// the file will be kept.
QString unreadableMessage(const SettingsError &error);

struct SaveResult
{
    bool ok = false;
    QString reason;     // when !ok, in the interface's language of the save
    QString backupPath; // where an unreadable file was kept, if one was
    // Nothing but the backup of the unreadable file stood in the way: a save
    // with keepOldFile false would go on.
    bool backupImpossible = false;
    // When !ok: an entry named "Tavrin.cfg" was there and is left as it was.
    bool oldFileLeft = false;
};

struct FormatResult
{
    bool ok = false;
    QByteArray bytes; // the whole file, when ok
    QString reason;   // when !ok, in the interface's language of the moment
};

// The eleven stored fields -> the bytes of a settings file. Fails, rather
// than write something that would read back differently, when a text holds
// a line end or a character the encoding lacks.
FormatResult formatSettings(const TimerState &state, TextEncoding encoding);

// Writes the eleven stored fields to "Tavrin.cfg" in directory, atomically and
// flushed to disk: on failure the old file is left exactly as it was. Only a
// regular file is replaced; a symbolic link is written through to the regular
// file it leads to and kept. When keepOldFile is set (the file was unreadable
// at load), the old file is first kept beside the new one as a backup that
// never overwrites an earlier backup; when that is impossible, nothing is
// written and backupImpossible is set.
SaveResult SaveSettings(const TimerState &state, TextEncoding encoding, bool keepOldFile,
                        const QString &directory = QStringLiteral("."));
