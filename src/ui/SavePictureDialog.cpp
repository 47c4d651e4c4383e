#include "SavePictureDialog.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "PictureFile.h"

#include <QFileInfo>

namespace SavePictureDialog {

Outcome run(const AppContext &context, QWidget *parent, const Photo &photo)
{
    const QString path = context.dialogs->saveFileNameNoOverwriteCheck(
        parent, QStringLiteral("Selezionare la cartella in cui si desidera salvare il file Jpeg."),
        QStringLiteral("Foto.jpg"), QStringLiteral("File Jpeg (*.jpg)"));
    if (path.isEmpty() || PictureFile::formatFor(path).isEmpty() || !mayReplace(context, parent, path))
        return Outcome::NotWritten;
    return PictureFile::write(photo, path) ? Outcome::Written : Outcome::Failed;
}

bool mayReplace(const AppContext &context, QWidget *parent, const QString &path)
{
    const QFileInfo target(path);
    return !target.exists()
           || context.dialogs->question(parent, QStringLiteral("Il file \"%1\" esiste gi\u00e0.\r\n\r\nSi vuole sostituirlo?")
                                                    .arg(target.fileName()));
}

}  // namespace SavePictureDialog
