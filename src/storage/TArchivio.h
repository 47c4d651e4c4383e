#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QFile;

// Any failure to reach an archive file.
class ArchiveAccessError : public std::runtime_error {
public:
    // What went wrong, for the callers that act on it; windows mostly need not.
    enum class Cause {
        Access,          // opening, reading or writing failed
        Missing,         // opened for reading, and no archive file is there
        PendingRewrite,  // opened for reading, and a save cut short waits for a writer to complete it
        BlockedJournal,  // a rewrite found something other than a regular file at the journal's path
    };

    explicit ArchiveAccessError(Cause cause = Cause::Access, const QString &journal = QString());

    Cause cause() const { return m_cause; }
    // The journal's file name ("Europa.nmt-journal") for the two journal causes.
    QString journal() const { return m_journal; }

    // The text every window shows for the failure (with its LF CR LF CR break).
    static QString message();
    // The text of this failure: message(), but for a blocked journal the
    // journal's name and how to clear it in place of the advice on rights.
    QString text() const;

private:
    Cause m_cause;
    QString m_journal;
};

// How an action opens its archive: the windows open it for reading and
// writing and create a missing file; a reader that must never write (the
// command-line companion's reading commands) opens it for reading only.
enum class ArchiveOpening { OrCreate, ForReading };

// Access to one archive file within one user action: open (or create),
// read and write by card number, close. Every failure throws ArchiveAccessError
// and leaves the file closed, but for a short AppendWholeCards, which says by
// its count how far it got.
class TArchivio {
public:
    static constexpr int MaxPathLength = 259;

    TArchivio();
    ~TArchivio();
    TArchivio(const TArchivio &) = delete;
    TArchivio &operator=(const TArchivio &) = delete;

    void OpenOrCreate(const QString &path);
    // Opens an existing archive read-only: never creates it, never writes
    // (a save cut short is reported as PendingRewrite, not completed), and
    // a missing file fails as Missing. Writing through it fails.
    void OpenForReading(const QString &path);
    void Open(const QString &path, ArchiveOpening opening);
    qint64 Count();
    QByteArray ReadCard(qint64 n);
    bool AtEnd();
    void WriteCard(qint64 n, const QByteArray &record);
    qint64 AppendCard(const QByteArray &record);
    // Several whole records one after another, under one lock and one sync;
    // gives the number of the last new card.
    qint64 AppendCards(const QByteArray &records);
    // The same, as many records as the disk takes: should the write stop short,
    // the file is cut back to its last whole card under the same lock, so the
    // whole new cards stay and no partial one does. Gives how many records went
    // in and are synced; fewer than given means the archive failed, and the file
    // is then closed. Either way, once cards went in, position() is the
    // number of the last of them.
    qint64 AppendWholeCards(const QByteArray &records);
    enum class Removal { Removed, OtherCount, Refused };
    // Removes the cards after the first `keep` when the archive holds exactly
    // `count` whole cards and `removable` accepts each of them (given its
    // number and record): all under the append lock, so that no card comes or
    // is saved in between, and synced before it returns. Otherwise the archive
    // stays as it was and the outcome says why.
    Removal RemoveLastCards(qint64 keep, qint64 count,
                            const std::function<bool(qint64 number, QByteArrayView record)> &removable);
    void Close();

    qint64 position() const { return m_position; }

    // Sequential reading in large blocks: the records from the position on,
    // `maxCards` at most, as one contiguous byte array; the position moves past them.
    QByteArray ReadBlock(qint64 maxCards);

private:
    [[noreturn]] void fail(ArchiveAccessError::Cause cause = ArchiveAccessError::Cause::Access);

    std::unique_ptr<QFile> m_file;
    QString m_path;  // a file opened from its descriptor keeps no name
    bool m_readOnly = false;
    qint64 m_position = 0;
};
