#include "cli/CliLanguage.h"

#include <QByteArray>

namespace CliLanguage {

bool italian()
{
    static const bool chosen = [] {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QByteArray value = qgetenv(name);
            if (!value.isEmpty())
                return value.startsWith("it");
        }
        return false;
    }();
    return chosen;
}

}  // namespace CliLanguage
