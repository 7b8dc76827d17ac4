#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "language.h"

#include <optional>

struct Launch
{
    std::optional<quint16> serve; // 0: the port of the options file
    QString helpFile;             // the program started itself to show the help
    QString programme;            // --programme FILE, as an absolute path; empty when not given
    QString conference;           // --conference=FILE: this room joins with FILE, for this run
    QString overview;             // --overview=FILE: the overview window alone, no timer
};

// The language that --language=ja|en asks for this run, by a first reading of the
// arguments that prints nothing, so that the reading in earnest speaks the
// run's language. Null without the option, or with a value that is no
// language (the reading in earnest refuses it).
std::optional<Language> languageOfArguments(const QStringList &arguments);
// Whether the arguments ask for the organisers' overview alone, which reads
// none of the timer's files, the options file's language neither.
bool opensOverviewAlone(const QStringList &arguments);

// Reads the program's options beside Qt's own, before there is an
// application object, so that --help and a mistyped option need no display.
// Prints and exits on --help, --version and on anything it does not know,
// in `language`.
Launch parseCommandLine(const QStringList &arguments, Language language = Language::Japanese);
