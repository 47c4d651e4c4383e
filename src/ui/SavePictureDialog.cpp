/*
 * Chains the save dialog, the format check, the replace question and the write, stopping at the
 * first that says no.
 */
#include "ui/SavePictureDialog.h"

#include "storage/PictureFile.h"
#include "ui/AppContext.h"
#include "ui/Dialogs.h"
#include "ui/ReplaceQuestion.h"

namespace SavePictureDialog {

Outcome run(const AppContext &context, QWidget *parent, const Photo &photo)
{
    const QString path = context.dialogs->saveFileNameNoOverwriteCheck(
        parent, QStringLiteral("Selezionare la cartella in cui si desidera salvare il file Jpeg."),
        QStringLiteral("Foto.jpg"), QStringLiteral("File Jpeg (*.jpg)"));
    // Checked before the replace question, so nobody is asked about a file whose format would stop
    // the write anyway.
    if (path.isEmpty() || PictureFile::formatFor(path).isEmpty())
        return Outcome::NotWritten;
    if (!ReplaceQuestion::allows(*context.dialogs, parent, path))
        return Outcome::NotWritten;
    return PictureFile::write(photo, path) ? Outcome::Written : Outcome::Failed;
}

}  // namespace SavePictureDialog
