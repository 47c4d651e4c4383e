#include "TMisc.h"

#include "AppContext.h"
#include "ShellOpener.h"

void TMisc::Open(const AppContext &context, const QString &sCommand)
{
    if (context.shell)
        context.shell->open(sCommand);
}
