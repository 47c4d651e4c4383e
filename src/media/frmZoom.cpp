/*
 * Titles the full-screen photo window and passes each picture, with its accessible name, to the
 * picture box it inherits.
 */
#include "media/frmZoom.h"

#include "ui/PictureBox.h"

frmZoom::frmZoom(QWidget *parent) : FullScreenWindow(parent)
{
    setObjectName(QStringLiteral("frmZoom"));
    setWindowTitle(QStringLiteral(" Fai clic sulla foto per chiudere questa finestra"));
}

void frmZoom::setPicture(const QImage &picture, const QString &name)
{
    this->picture()->setPicture(picture);
    this->picture()->setAccessibleName(name);
}
