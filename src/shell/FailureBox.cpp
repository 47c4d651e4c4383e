/*
 * Shows an exception's UTF-8 text in a plain box; null `dialogs` shows nothing.
 */
#include "shell/FailureBox.h"

#include "ui/Dialogs.h"

#include <QString>

namespace FailureBox {
void show(Dialogs *dialogs, QWidget *parent, const std::exception &failure)
{
    if (dialogs)
        dialogs->plain(parent, QString::fromUtf8(failure.what()));
}
}  // namespace FailureBox
