/*
 * Forwards an open request to the context's shell, if any.
 */
#include "ui/TMisc.h"

#include "ui/AppContext.h"
#include "ui/ShellOpener.h"

void TMisc::Open(const AppContext &context, const QString &sCommand)
{
    if (context.shell)
        context.shell->open(sCommand);
}
