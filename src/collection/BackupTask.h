#pragma once

#include "backup/BackupStore.h"
#include "ui/AppContext.h"

#include <functional>

class QWidget;

// Runs a backup or a restore on the user-interface thread with a progress
// window that appears only when the work lasts more than half a second.
namespace BackupTask {

struct Outcome {
    BackupResult result;
    bool cancelled = false;  // the user pressed "Annulla" in the progress window
};

Outcome run(QWidget *parent, const QString &label, const std::function<BackupResult(const BackupProgress &)> &work);

// The backup at the end of a run: made when none was made today; a failure
// is told in a notice and the application ends all the same.
void atExit(const AppContext &context);

}  // namespace BackupTask
