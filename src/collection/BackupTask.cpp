/*
 * Wraps a long backup job in a modal progress dialog. run() gives the job a callback that moves
 * the bar and returns false once the user has cancelled; the job itself must heed that answer.
 * atExit() uses run() for the backup that is due.
 */
#include "collection/BackupTask.h"

#include "ui/Dialogs.h"

#include <QProgressDialog>

namespace {
constexpr int Steps = 1000;
constexpr int ShowAfterMs = 500;
}  // namespace

namespace BackupTask {

Outcome run(QWidget *parent, const QString &label, const std::function<BackupResult(const BackupProgress &)> &work)
{
    QProgressDialog progress(label, QStringLiteral("Annulla"), 0, Steps, parent);
    progress.setWindowTitle(QStringLiteral(" Nummoteca"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(ShowAfterMs);
    // Otherwise reaching the last step would reset and hide the dialog while the work may still be
    // going on.
    progress.setAutoReset(false);
    progress.setValue(0);
    Outcome outcome;
    outcome.result = work([&progress, &outcome](qint64 done, qint64 total) {
        // Scales to 1000 steps, multiplying first to keep precision: 250 of 2000 gives 125. An
        // unknown or zero total leaves the bar alone and avoids a division by zero.
        if (total > 0)
            progress.setValue(int(qBound(qint64(0), done * Steps / total, qint64(Steps))));
        // Read after setValue(), which lets a modal dialog process events, so a click just made
        // already counts.
        outcome.cancelled = progress.wasCanceled();
        return !outcome.cancelled;
    });
    // A cancel the work no longer heeded (its last step) changed nothing.
    outcome.cancelled = outcome.cancelled && !outcome.result.ok;
    return outcome;
}

void atExit(const AppContext &context)
{
    BackupStore store(context.programFolder);
    store.setClock(context.clock);
    const Outcome outcome = run(nullptr, QStringLiteral("Copia di sicurezza della collezione in corso..."),
                                [&store](const BackupProgress &progress) { return store.createIfDue(progress); });
    if (!outcome.result.ok && !outcome.cancelled)
        context.dialogs->notice(nullptr, Dialogs::Icon::Error, outcome.result.error);
}

}  // namespace BackupTask
