#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A setting of the installation (CMake cache variable NUMMOTECA_BACKUPS_KEPT).
#ifndef NUMMOTECA_BACKUPS_KEPT
#define NUMMOTECA_BACKUPS_KEPT 10
#endif

struct BackupInfo {
    QString path;
    QDateTime created;
    int archives = 0;
    QStringList archiveNames;  // "Europa.nmt", as the zip holds them
    qint64 cards = 0;
    qint64 bytes = 0;
    // For the backup a restore made of the state before it: the file name of
    // the backup that was restored. Empty for any other.
    QString restoredFrom;
};
struct BackupResult {
    bool ok = false;
    QString path;
    QString error;  // Italian, for the user
};
// What became of a restore a kill had interrupted.
struct InterruptedRestore {
    QString text;         // Italian, for the user; empty when none was under way
    bool settled = true;  // false when it could be neither finished nor undone
};
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;  // return false to cancel

// The backups of a program folder: zip files "Backup/Nummoteca-AAAA-MM-GG-hhmmss.zip"
// holding the archives, photos, attachments and password file. A backup is
// written under a temporary name, read back and checked, synced and only then
// given its real name, so a crash never leaves a broken backup under a real
// name; temporaries left by a crash go at the next backup. The newest `keep`
// backups stay. One backup or restore at a time per folder: each holds a lock
// on a byte of "Backup/.lock", which the system drops with its holder however
// that ends (the file itself stays); one that finds it held gives up after
// two seconds and says another is under way.
class BackupStore {
public:
    explicit BackupStore(const QString &programFolder, int keep = NUMMOTECA_BACKUPS_KEPT);

    // Always makes a new backup.
    BackupResult create(const BackupProgress &progress = {});
    // At most one backup a calendar day: ok with an empty path when one was
    // already made today.
    BackupResult createIfDue(const BackupProgress &progress = {});
    // Brings the collection back to the backup's state, from a zip anywhere:
    // its archives replace the folder's archives (archives it does not hold
    // are removed), its photos, attachments and password file replace those
    // of the same name, and other photos and attachments stay. A backup of
    // the current state is made first, and its comment names the zip
    // restored. A zip holding anything but those files, a name with a
    // control character, a file under an absolute path, with "..", as a link
    // or twice, or a password file the login cannot read is refused whole
    // before anything is touched, and so is one that would write through a
    // link or a file where a folder of photos or attachments should be; an
    // archive goes back byte for byte, a partial last card included. The
    // swap itself is all or nothing (see RestoreSwap). The result's path is
    // the backup of the state before.
    BackupResult restore(const QString &zipPath, const BackupProgress &progress = {});
    // When restoring the zip would change the password file: the day the
    // zip's password was in use (its backup's day, else the zip's date).
    std::optional<QDate> passwordChangedBy(const QString &zipPath) const;
    // The archives of the folder that restoring the zip would remove: those it
    // does not hold, by name. Empty as well when the zip cannot be read.
    QStringList archivesRemovedBy(const QString &zipPath) const;
    // Copies a backup into `folder` (another disk) under its own name, an
    // existing file of that name replaced: written under a temporary name
    // through the checked write, read back from the disk and compared with
    // the backup byte for byte, and only then given its name, so the folder
    // never holds a short or wrong copy under a real name. The result's path
    // is the copy. Refused when `folder` is the one the backup lies in.
    BackupResult copyTo(const QString &backupPath, const QString &folder, const BackupProgress &progress = {}) const;
    // A restore that a kill interrupted is finished (when it had got through)
    // or undone. Backups and restores do it themselves first, and a restore is
    // refused while one stays unsettled; a start of the program calls it,
    // before anything reads the collection, to tell the user.
    InterruptedRestore finishInterruptedRestore();
    // Newest first.
    QList<BackupInfo> list() const;

    // The Backup folder, with a trailing separator.
    QString folder() const { return m_folder; }
    static QString fileNameFor(const QDateTime &created);
    // The clock that names backups and tells the day; local time unless replaced.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    // `restoring`: the zip a restore is about to bring back, when this backup
    // is of the state before it; it is spared by the pruning and named in the comment.
    BackupResult createLocked(const BackupProgress &progress, const QString &restoring);
    BackupResult restoreLocked(const QString &zipPath, const BackupProgress &progress);
    InterruptedRestore recoverLocked();
    QString journalPath() const;
    QString nameInPlace(const QString &temporary) const;
    void removeLeftovers() const;
    void prune(const QString &spared) const;

    QString m_programFolder;
    QString m_folder;
    int m_keep;
    std::function<QDateTime()> m_now;
};
