#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

// Parts of the program that its first frame does not need live in plug-ins
// of their own: shared objects loaded the first time one of their entries is
// asked for. Starting the timer then neither maps nor relocates the libraries
// behind them (the sound library, Qt Network), which are
// built to resolve every symbol as they load.
//
// A plug-in is looked for only in this program's own plug-in folder, never
// on a search path, so nothing in the environment or the working folder can
// put code into the timer. That folder, and the plug-in in it, must belong
// to root or to the user running the timer and be writable by nobody else.
// A plug-in is read before it is loaded: one whose code lies past the end of
// its file (cut short in a copy) is refused instead of being mapped. A
// plug-in once loaded stays loaded.
namespace plugins {

// Where the programs of a build or an installation keep their plug-ins.
struct Layout
{
    QString buildTree;        // the build tree, absolute
    QString installedProgram; // the program's folder in an installation, relative to its prefix
    QString installedPlugins; // the plug-ins' folder there, relative to the prefix (or absolute)
};

// The layout this program was built with.
Layout builtLayout();

// The plug-in folder of a program in `programFolder` (absolute, without
// symbolic links): beside the programs (../lib/tavrin) when the program is
// in the build tree and so is that folder; the installation's own when the
// program stands where an installation puts it; otherwise none (empty).
QString folderFor(const QString &programFolder, const Layout &layout);

// The folders looked in: the one of this program, or none.
QStringList folders();

// The entry `symbol` of plug-in `name` ("tavrin-bells" for
// libtavrin-bells.so), loading the plug-in on first use. Null when it cannot
// be had, with the reason in `why` (for a notice, in the interface's
// language of the moment).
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
