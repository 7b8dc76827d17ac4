#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct Launch
{
    std::optional<quint16> serve; // 0: the port of the options file
    QString helpFile;             // the program started itself to show the help
    QString programme;            // --programme FILE, as an absolute path; empty when not given
    QString conference;           // --conference=FILE: this room joins with FILE, for this run
    QString overview;             // --overview=FILE: the overview window alone, no timer
};

// Reads the program's options beside Qt's own, before there is an
// application object, so that --help and a mistyped option need no display.
// Prints and exits on --help, --version and on anything it does not know.
Launch parseCommandLine(const QStringList &arguments);
