/*
 * Swaps a restore's unpacked files into place by renames, with a journal on disk that tells which
 * way an interrupted swap has to go. carryOut writes the plan, puts each present target aside,
 * moves the staged file in, syncs the folders and then rewrites the journal as committed. Before
 * that second write a failed rename, or a later recover, undoes the moves; after it, recover has
 * just the files put aside to remove. The journal is the last file a clean-up deletes, because it
 * holds the names of the others.
 */
#include "backup/RestoreSwap.h"

#include "storage/CheckedFile.h"
#include "storage/DiskSync.h"
#include "storage/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <optional>

#include <sys/stat.h>

namespace {

using RestoreSwap::Move;
using RestoreSwap::Outcome;

// The journal's first line. With this word the renames may be done in part, and recover undoes
// them.
const QByteArray Planned = "plan";
// With this word every rename was made and synced before the journal was written, so recover goes
// forward.
const QByteArray Committed = "committed";
// 16 << 20 is 16,777,216 bytes. recover refuses a larger journal instead of acting on the part it
// would read.
constexpr qint64 LargestJournal = 16 << 20;

struct Journal {
    bool committed = false;
    QList<Move> moves;
};

// lstat looks at the name itself, so a link counts as present even when what it points to is gone.
// Any lstat error counts as absent.
bool present(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// rename(2) replaces a file already at `to` in one step, where QFile::rename would refuse. undo
// needs that to put a file back over its target.
bool renamed(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The folder of a path relative to the program folder, with its separator.
QString folderOf(const QString &programFolder, const QString &target)
{
    // "Foto/a.jpg" gives the program folder plus "Foto/", and a bare "a.jpg" gives the program
    // folder alone. The strings are simply joined, so programFolder has to end with a separator.
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    return programFolder + (slash < 0 ? QString() : target.left(slash + 1));
}

QString targetPath(const QString &programFolder, const Move &move)
{
    return programFolder + move.target;
}

QString beside(const QString &programFolder, const Move &move, const QString &name)
{
    return folderOf(programFolder, move.target) + name;
}

void syncFolders(const QString &programFolder, const QList<Move> &moves)
{
    // Many moves can share a folder; the set has it synced once.
    QSet<QString> folders;
    for (const Move &move : moves)
        folders.insert(folderOf(programFolder, move.target));
    for (const QString &folder : folders)
        DiskSync::folder(folder);
}

QByteArray encoded(const Journal &journal)
{
    // Percent-encoding turns a tab into %09 and a newline into %0A, so neither can occur inside a
    // field and both can serve as separators. An empty `staged` stays an empty field between two
    // tabs.
    QByteArray text = (journal.committed ? Committed : Planned) + '\n';
    for (const Move &move : journal.moves) {
        text += QUrl::toPercentEncoding(move.target) + '\t' + QUrl::toPercentEncoding(move.staged) + '\t'
                + QUrl::toPercentEncoding(move.displaced) + '\n';
    }
    return text;
}

std::optional<Journal> decoded(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    // "plan\n" splits into "plan" and an empty last piece. A last piece that is not empty means
    // the text stops in the middle of a line, and such a journal is not acted on.
    if (lines.isEmpty() || (lines.front() != Planned && lines.front() != Committed) || !lines.back().isEmpty())
        return std::nullopt;
    Journal journal{lines.takeFirst() == Committed, {}};
    lines.removeLast();
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        // An empty `staged` still counts as a field, so a whole line has exactly three.
        if (fields.size() != 3)
            return std::nullopt;
        journal.moves.append({QUrl::fromPercentEncoding(fields[0]), QUrl::fromPercentEncoding(fields[1]),
                              QUrl::fromPercentEncoding(fields[2])});
    }
    return journal;
}

bool writeJournal(const QString &path, const Journal &journal)
{
    if (!CheckedFile::replace(path, encoded(journal)))
        return false;
    // The folder is synced too, so that the journal's name is on disk before the caller's next
    // rename or removal.
    DiskSync::folder(QFileInfo(path).path());
    return true;
}

// What a plan's move did so far is undone; safe to repeat at any point.
bool undo(const QString &programFolder, const Move &move)
{
    const QString target = targetPath(programFolder, move);
    const QString displaced = beside(programFolder, move, move.displaced);
    if (!move.staged.isEmpty()) {
        const QString staged = beside(programFolder, move, move.staged);
        if (!present(staged) && present(target) && !renamed(target, staged))
            return false;
    }
    // With nothing put aside there is nothing to bring back, and that counts as success.
    return !present(displaced) || renamed(displaced, target);
}

bool rollBack(const QString &programFolder, const QList<Move> &moves)
{
    bool whole = true;
    // Last move first. undo stands before `&& whole` so that it runs for the remaining moves even
    // after one has failed.
    for (auto move = moves.crbegin(); move != moves.crend(); ++move)
        whole = undo(programFolder, *move) && whole;
    syncFolders(programFolder, moves);
    return whole;
}

// Removes what the plan leaves behind: on success the files put aside, on
// a rollback the backup's files, and in either case the journal last.
Outcome cleanUp(const QString &programFolder, const QString &journal, const QList<Move> &moves, Outcome outcome,
                const RestoreSwap::Proceed &proceed = {})
{
    for (const Move &move : moves) {
        const QString leftover = outcome == Outcome::Done ? move.displaced : move.staged;
        // An empty name would make the path that of the folder itself.
        if (leftover.isEmpty())
            continue;
        if (proceed && !proceed())
            return Outcome::Failed;
        QFile::remove(beside(programFolder, move, leftover));
    }
    // The removals are synced before the journal goes, or a power cut could keep the leftovers and
    // lose their names.
    syncFolders(programFolder, moves);
    if (proceed && !proceed())
        return Outcome::Failed;
    QFile::remove(journal);
    DiskSync::folder(QFileInfo(journal).path());
    return outcome;
}

Outcome rolledBackOrFailed(const QString &programFolder, const QString &journal, const QList<Move> &moves)
{
    // When not everything came back, the journal stays: the next start tries again.
    if (!rollBack(programFolder, moves))
        return Outcome::Failed;
    return cleanUp(programFolder, journal, moves, Outcome::RolledBack);
}

}  // namespace

namespace RestoreSwap {

Outcome carryOut(const QString &programFolder, const QString &journal, const QList<Move> &moves, QString *failedPath,
                 const Proceed &proceed)
{
    const auto stopped = [&proceed] { return proceed && !proceed(); };
    failedPath->clear();
    if (stopped())
        return Outcome::Failed;
    if (!writeJournal(journal, {false, moves})) {
        *failedPath = journal;
        // No rename has been made yet, so dropping whatever was written of the journal is the
        // whole rollback.
        QFile::remove(journal);
        return Outcome::RolledBack;
    }
    for (const Move &move : moves) {
        const QString target = targetPath(programFolder, move);
        bool moved = true;
        // A file the collection did not have leaves nothing to put aside; its move is just the
        // second rename.
        if (present(target)) {
            if (stopped())
                return Outcome::Failed;
            moved = renamed(target, beside(programFolder, move, move.displaced));
        }
        // With an empty `staged` the file is only taken away, and the first rename was the whole
        // move.
        if (moved && !move.staged.isEmpty()) {
            if (stopped())
                return Outcome::Failed;
            moved = renamed(beside(programFolder, move, move.staged), target);
        }
        if (!moved) {
            *failedPath = target;
            return rolledBackOrFailed(programFolder, journal, moves);
        }
    }
    // The renames must reach the disk before the word that says they are done; otherwise a power
    // cut could leave a committed journal over a mix of files.
    syncFolders(programFolder, moves);
    if (stopped())
        return Outcome::Failed;
    // This write is the point of no return: before it an interruption is undone, after it the
    // restore is finished.
    if (!writeJournal(journal, {true, moves})) {
        *failedPath = journal;
        return rolledBackOrFailed(programFolder, journal, moves);
    }
    return cleanUp(programFolder, journal, moves, Outcome::Done, proceed);
}

Outcome recover(const QString &programFolder, const QString &journal)
{
    QFile file(journal);
    if (!present(journal))
        return Outcome::Nothing;
    // Only an absent journal gives Nothing. One that cannot be opened, is too large or cannot be
    // decoded gives Failed, and both it and the collection's files are left as they stand.
    if (!RegularFile::open(file, QIODevice::ReadOnly) || file.size() > LargestJournal)
        return Outcome::Failed;
    const std::optional<Journal> plan = decoded(file.read(LargestJournal));
    file.close();
    if (!plan)
        return Outcome::Failed;
    if (plan->committed)
        return cleanUp(programFolder, journal, plan->moves, Outcome::Done);
    return rolledBackOrFailed(programFolder, journal, plan->moves);
}

}  // namespace RestoreSwap
