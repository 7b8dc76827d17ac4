// The entries of the plug-in "tavrin-help" (see helppart.h).
#include "helpprocess.h"

extern "C" Q_DECL_EXPORT int tavrin_help_run(const QString &helpFile, Language language)
{
    return runHelpViewer(helpFile, language);
}

// ShowHelp() finds this entry by the string in HelpRequestEntry and calls it as an AskHelpViewer,
// so name and signature must change together with those.
extern "C" Q_DECL_EXPORT void tavrin_help_ask(const QString &helpFile, Language language, QObject *context,
                                              const std::function<void(bool answered)> &done)
{
    askHelpViewer(helpFile, language, context, done);
}
