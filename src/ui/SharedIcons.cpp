#include "ui/SharedIcons.h"

#include <QHash>

namespace SharedIcons {

QIcon get(const QString &resource)
{
    // Never destroyed: icons may not outlive the application object.
    static auto *made = new QHash<QString, QIcon>;
    auto it = made->find(resource);
    if (it == made->end())
        it = made->insert(resource, QIcon(resource));
    return *it;
}

QString path(const char *name)
{
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
}

QIcon named(const char *name)
{
    return get(path(name));
}

}  // namespace SharedIcons
