#pragma once

#include <QString>

class Dialogs;
class ShellOpener;

// What every window gets at construction instead of globals.
struct AppContext {
    QString programFolder;  // with a trailing separator; every path is built from it
    Dialogs *dialogs = nullptr;
    ShellOpener *shell = nullptr;

    QString path(const QString &relative) const { return programFolder + relative; }
};
