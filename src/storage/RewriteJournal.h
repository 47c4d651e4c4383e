#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writing over a card touches two disk pages; a crash between them would leave
// the card half old, half new. So the new record is first put whole beside the
// archive ("<archive>-journal"), and whoever opens the archive next finishes a
// rewrite that a crash cut short. All of it happens under the archive's append
// lock, so a journal seen under the lock is never one being written.
namespace RewriteJournal {

struct Rewrite {
    // Which file the rewrite belongs to: a journal outliving its archive (deleted,
    // or put back from a backup) must not be played over another file's card.
    quint64 archiveIdentity = 0;
    qint64 card = 0;
    QByteArray record;
};

// The identity of the open file `handle`, as stored in a journal.
quint64 identityOf(int handle);

QString pathFor(const QString &archivePath);

// The journal is on disk (its folder entry included) before this returns true.
bool write(const QString &archivePath, const Rewrite &rewrite);

// What lies at the journal's path. The program only ever writes a regular
// file there; anything else (a link, a folder) was put by a hand, and is
// neither followed, nor replaced, nor removed: no rewrite can go through it
// until the user clears it.
enum class State { None, File, NotAFile };
State state(const QString &archivePath);

// Nothing when there is no regular journal. A journal that is not whole and
// ours (a crash never leaves one, but a hand can) reads as an empty rewrite.
std::optional<Rewrite> read(const QString &archivePath, qint64 recordSize);

// Removes a regular journal; anything else stays.
void remove(const QString &archivePath);

}  // namespace RewriteJournal
