#pragma once

#include "programme.h"

#include <QByteArray>
#include <QString>

// What reading a programme gave: the programme, or where and why it could not
// be read. Nothing is ever half read: on an error the programme is empty.
struct ProgrammeRead
{
    Programme programme;
    QString error; // in the interface's language, one or two lines naming the line or element; empty on success
    bool ok() const { return error.isEmpty(); }
};

// A programme as spreadsheet programs write it: UTF-8 with or without a
// byte-order mark, or Shift-JIS (code page 932); CR LF or LF; quoted fields
// with commas, quotes and line breaks inside; a header row of Japanese or
// English column names in any order (番号/No., 開始/Start, 題目/タイトル/Title,
// 発表者/講演者/Speaker, 所属/Affiliation, 口演/講演/Talk, 討論/質疑/Discussion),
// unknown columns ignored; full-width digits and "15分" in minute cells.
ProgrammeRead readProgrammeCsv(const QByteArray &bytes);

// The programme as UTF-8 CSV with a byte-order mark and CR LF, in the
// columns readProgrammeCsv reads (and reads back to the same talks).
QByteArray writeProgrammeCsv(const Programme &programme);
