#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

// Parts of the program that its first frame does not need live in plug-ins
// of their own: shared objects loaded the first time one of their entries is
// asked for. Starting the timer then neither maps nor relocates the libraries
// behind them (Qt Multimedia and the sound libraries, Qt Network), which are
// built to resolve every symbol as they load.
//
// A plug-in is looked for only in this program's own plug-in folders, never
// on a search path, so nothing in the environment or the working folder can
// put code into the timer. A plug-in once loaded stays loaded.
namespace plugins {

// The folders looked in, in order: where the installed program keeps them,
// then beside the build tree's programs (build/lib/tavrin).
QStringList folders();

// The entry `symbol` of plug-in `name` ("tavrin-bells" for
// libtavrin-bells.so), loading the plug-in on first use. Null when it cannot
// be had, with the reason in `why` (in Japanese, for a notice).
QFunctionPointer entry(const char *name, const char *symbol, QString *why = nullptr);

// Makes `entry(name, symbol)` give `function` without loading anything: for
// programs that have the plug-in's code linked in, as the tests do.
void provide(const char *name, const char *symbol, QFunctionPointer function);

// Typed form of entry(): `auto open = plugins::entryAs<Fn>(...)`.
template<typename Function>
Function entryAs(const char *name, const char *symbol, QString *why = nullptr)
{
    return reinterpret_cast<Function>(entry(name, symbol, why));
}

} // namespace plugins
