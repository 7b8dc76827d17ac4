#pragma once

#include "programmecsv.h"
#include "schedulexml.h"

#include <QString>

inline const QString ProgrammeFileName = QStringLiteral("Tavrin-programme.csv");

// Far beyond any session's programme; a conference's whole schedule XML is
// allowed more.
constexpr qint64 MaxProgrammeCsvBytes = 4 * 1024 * 1024;
constexpr qint64 MaxScheduleXmlBytes = 64 * 1024 * 1024;

// A file the chair opens: read as the settings file is read (regular files
// only, no open that waits, a size limit), then taken as a schedule XML when
// it begins with an XML declaration or element, else as CSV.
struct ProgrammeFileRead
{
    enum class Kind { Csv, ScheduleXml };
    Kind kind = Kind::Csv;
    ProgrammeRead csv;     // Kind::Csv
    ScheduleRead schedule; // Kind::ScheduleXml: the chair picks a slot next
    QString error;         // in the interface's language, naming the file; empty on success
    bool ok() const { return error.isEmpty(); }
};

ProgrammeFileRead readProgrammeFile(const QString &path);

struct ProgrammeSave
{
    bool ok = false;
    QString reason; // in the interface's language, when !ok
};

// Saves the programme as CSV at path the way "Tavrin.cfg" is saved: a backup
// of the file there, then a durable replacement; never through a link to
// anything but a regular file.
ProgrammeSave saveProgrammeCsv(const QString &path, const Programme &programme);
