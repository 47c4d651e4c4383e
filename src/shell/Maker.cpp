#include "shell/Maker.h"

namespace Maker {
QString website()
{
    return QStringLiteral(NUMMOTECA_WEBSITE);
}

QString email()
{
    return QStringLiteral(NUMMOTECA_EMAIL);
}

QString copyright()
{
    return QStringLiteral("Copyright © 2026 Nummoteca");
}
}  // namespace Maker
