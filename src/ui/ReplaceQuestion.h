#pragma once

#include <QString>

class Dialogs;
class QWidget;

// Before a file the user chose in a save dialog is written: an existing file
// is replaced only after a Yes to "Il file ... esiste già".
namespace ReplaceQuestion {
// True when nothing is in the way or the user agreed to replace it.
bool allows(Dialogs &dialogs, QWidget *parent, const QString &path);
}  // namespace ReplaceQuestion
