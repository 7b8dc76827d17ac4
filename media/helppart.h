#pragma once

#include "language.h"

#include <QString>

#include <functional>

class QObject;

// The help runs in a process of its own, the program's own executable started
// with this option and the help file's path, so nothing in a help file can
// hold up the timer, and the help stays open after the timer has ended.
inline constexpr char HelpViewerOption[] = "--help-viewer=";
// ... and the language of the timer that started it, which its window speaks.
inline constexpr char HelpLanguageOption[] = "--language=";

// The viewer and the request that finds a running one again talk through a
// local socket, that is Qt Network, which the timer's first frame does not
// need: they live in the plug-in "tavrin-help", loaded when the help is
// first asked for (see helpprocess.h for what its entries do). The entries
// are told the language of the viewer: the timer's at the press, and on the
// viewer's side the one it was started with.
inline constexpr char HelpPluginName[] = "tavrin-help";
// int tavrin_help_run(const QString &helpFile, Language language)
inline constexpr char HelpViewerEntry[] = "tavrin_help_run";
using RunHelpViewer = int (*)(const QString &helpFile, Language language);
// void tavrin_help_ask(const QString &helpFile, Language language, QObject *context,
//                      const std::function<void(bool)> &answered)
inline constexpr char HelpRequestEntry[] = "tavrin_help_ask";
using AskHelpViewer = void (*)(const QString &helpFile, Language language, QObject *context,
                               const std::function<void(bool answered)> &done);
