#include "shell/NummotecaApplication.h"
#include "shell/WindowFlow.h"
#include "storage/MemoryReuse.h"
#include "storage/ProcessFormats.h"
#include "ui/AppContext.h"
#include "ui/MessageDialogs.h"
#include "ui/SharedIcons.h"
#include "ui/ShellOpener.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    MemoryReuse::keepFreedMemory();
    // Widgets paint in software; no graphics acceleration is needed.
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    NummotecaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nummoteca"));
    QApplication::setWindowIcon(SharedIcons::get(QStringLiteral(":/pictures/app-icon.png")));
    ProcessFormats::apply();
    // Qt's own texts (message box buttons, file dialogs, edit menus) in Italian too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // Windows are only hidden during the run; the flow alone decides when it ends.
    QApplication::setQuitOnLastWindowClosed(false);

    MessageDialogs dialogs;
    DesktopShellOpener shell;
    const AppContext context{QCoreApplication::applicationDirPath() + QLatin1Char('/'), &dialogs, &shell,
                             AppContext::realClock};
    app.setDialogs(&dialogs);

    WindowFlow flow(context);
    QObject::connect(&flow, &WindowFlow::finished, &app, &QCoreApplication::quit);
    flow.start();
    return app.exec();
}
