/*
 * Lets a save go ahead at once when the path is free, and otherwise asks the user about replacing
 * the file.
 */
#include "ui/ReplaceQuestion.h"

#include "ui/Dialogs.h"

#include <QFileInfo>

namespace ReplaceQuestion {

bool allows(Dialogs &dialogs, QWidget *parent, const QString &path)
{
    const QFileInfo target(path);
    return !target.exists()
           || dialogs.question(
               parent,
               QStringLiteral("Il file \"%1\" esiste già.\r\n\r\nSi vuole sostituirlo?").arg(target.fileName()));
}

}  // namespace ReplaceQuestion
