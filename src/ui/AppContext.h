#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class Dialogs;
class ShellOpener;

// What every window gets at construction instead of globals.
struct AppContext {
    using Clock = std::function<QDateTime()>;
    static QDateTime realClock() { return QDateTime::currentDateTime(); }

    QString programFolder;  // with a trailing separator; every path is built from it
    Dialogs *dialogs = nullptr;
    ShellOpener *shell = nullptr;
    // The date and time printed on reports and used in file names; a context
    // that names none reads the computer's clock, tests fix one.
    Clock clock = realClock;

    QString path(const QString &relative) const { return programFolder + relative; }
};
