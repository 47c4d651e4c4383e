// Writes the first-access password file of a program folder, only when the
// folder has none: an existing password is never replaced.
// Usage: nmt_password_file <path of unins000.dll>

#include "storage/PasswordFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#ifndef NUMMOTECA_FIRST_PASSWORD
#error "NUMMOTECA_FIRST_PASSWORD must be set by the build"
#endif

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: nmt_password_file <password file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(path))
        return 0;
    try {
        PasswordFile(path).store(QStringLiteral(NUMMOTECA_FIRST_PASSWORD));
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "nmt_password_file: %s\n", failure.what());
        return 1;
    }
    return 0;
}
