#pragma once

#include <QList>
#include <QString>

#include <functional>

// The last step of a restore: the backup's files, already unpacked whole
// beside their places, swapped for the collection's files so that a kill at
// any instant, or a rename that fails, leaves the collection either as it was
// or as the backup has it, never a mix. Every rename stays within one folder,
// so none ever copies. A journal in the Backup folder, synced before the
// first rename, tells the next start what to finish or undo.
namespace RestoreSwap {

// One file's change, paths relative to the program folder: the file at
// `target` is put aside under `displaced` (a name in the same folder), and
// `staged` (a name in the same folder; empty for a file that only goes)
// takes its place.
struct Move {
    QString target;
    QString staged;
    QString displaced;
};

enum class Outcome {
    Nothing,     // no restore was under way
    Done,        // the collection is the backup's
    RolledBack,  // the collection is as it was before the restore
    Failed,      // neither could be reached: some renames failed
};

// Asked before each step that changes a file; false stops there as a kill
// would (tests use it to stop at every step in turn).
using Proceed = std::function<bool()>;

// Carries the moves out, committing at the end; on a failed rename it rolls
// back at once. `failedPath` names the file that could not be moved.
Outcome carryOut(const QString &programFolder, const QString &journal, const QList<Move> &moves, QString *failedPath,
                 const Proceed &proceed = {});
// Finishes a restore a kill interrupted after it committed, or undoes one
// interrupted before; Nothing when the journal is absent.
Outcome recover(const QString &programFolder, const QString &journal);

}  // namespace RestoreSwap
