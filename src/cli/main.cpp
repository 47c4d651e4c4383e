/*
 * Prepares the process, then hands the arguments to NummotecaCli, whose exit code becomes the
 * program's own.
 */
#include "cli/CliLanguage.h"
#include "cli/NummotecaCli.h"
#include "storage/MemoryReuse.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    MemoryReuse::keepFreedMemory();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nummoteca-cli"));
    // Qt's own texts (the option parser's errors) in the language of the help.
    QTranslator qtTexts;
    // If the load fails, nothing is installed and Qt's texts stay in their built-in English. The
    // translator lives in main() so that it outlasts run().
    if (CliLanguage::italian()
        && qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    return NummotecaCli(QCoreApplication::arguments()).run();
}
