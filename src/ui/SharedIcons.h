#pragma once

#include <QIcon>
#include <QString>

// The icons of the program's resources, each made once. Every window showing
// the same icon shares it, and with it the pictures already drawn at each
// size: an SVG icon made anew is parsed and drawn again for every window.
// For the GUI thread only.
namespace SharedIcons {
QIcon get(const QString &resource);
// The program's own icon `name`: the resource ":/icons/<name>.svg".
QString path(const char *name);
QIcon named(const char *name);
}  // namespace SharedIcons
