#include "ui/ShellOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void DesktopShellOpener::open(const QString &target)
{
    // A path goes as a file URL; anything with a scheme (http:, mailto:) as it is.
    const QUrl url = QFileInfo(target).isAbsolute() ? QUrl::fromLocalFile(target) : QUrl(target);
    QDesktopServices::openUrl(url);
}
