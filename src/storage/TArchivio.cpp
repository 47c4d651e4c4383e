#include "storage/TArchivio.h"

#include "storage/ByteLock.h"
#include "storage/RegularFile.h"
#include "storage/RewriteJournal.h"
#include "storage/TScheda.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr qint64 RecordSize = TScheda::RecordSize;
// Appends lock one byte far past any card, so that the lock never covers data
// another reader opens and closes (closing a handle must not drop it).
constexpr qint64 AppendLockOffset = qint64(1) << 40;

bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}

// Holds the append lock of one open archive for its lifetime: exclusive to
// write, shared to look at the journal while no writer is at work.
class AppendLock {
public:
    explicit AppendLock(QFile &file, ByteLock::Kind kind = ByteLock::Kind::Exclusive)
        : m_lock(file.handle(), AppendLockOffset, kind)
    {
        m_lock.lock();
    }
    bool locked() const { return m_lock.locked(); }

private:
    ByteLock m_lock;
};

// Writes whole records after the last whole card under the append lock; gives the
// number of the last new card, or 0 when any step failed.
qint64 appendLocked(QFile &file, const QByteArray &records)
{
    AppendLock lock(file);
    if (!lock.locked())
        return 0;
    // Measured under the lock: a partial record left by a crash is overwritten.
    const qint64 count = file.size() / RecordSize;
    if (!file.seek(count * RecordSize) || file.write(records) != records.size() || !syncToDisk(file))
        return 0;
    return count + records.size() / RecordSize;
}

// Writes whole records after the last whole card under the append lock; a write
// the disk cuts short keeps the whole new cards and drops the rest. Gives how
// many records went in and are synced, and where the first of them went.
qint64 appendWholeLocked(QFile &file, const QByteArray &records, qint64 &start)
{
    AppendLock lock(file);
    if (!lock.locked())
        return 0;
    start = file.size() / RecordSize * RecordSize;
    if (!file.seek(start))
        return 0;
    // How far a failed write got is read from the size, whatever write() said.
    file.write(records);
    const qint64 whole = std::clamp((file.size() - start) / RecordSize, qint64(0), records.size() / RecordSize);
    if (file.resize(start + whole * RecordSize) && syncToDisk(file))
        return whole;
    // Cards a failed sync may have lost cannot be counted, so none of them stays.
    file.resize(start);
    return 0;
}

// Cuts the archive back to its first `keep` cards; nothing when a step failed.
std::optional<TArchivio::Removal> removeLocked(QFile &file, qint64 keep, qint64 count,
                                               const std::function<bool(qint64, QByteArrayView)> &removable)
{
    constexpr qint64 BlockCards = 256;
    AppendLock lock(file);
    if (!lock.locked())
        return std::nullopt;
    if (file.size() / RecordSize != count)
        return TArchivio::Removal::OtherCount;
    if (!file.seek(keep * RecordSize))
        return std::nullopt;
    for (qint64 n = keep + 1; n <= count;) {
        const qint64 cards = std::min(BlockCards, count - n + 1);
        const QByteArray block = file.read(cards * RecordSize);
        if (block.size() != cards * RecordSize)
            return std::nullopt;
        for (qint64 i = 0; i < cards; ++i, ++n) {
            if (!removable(n, QByteArrayView(block.constData() + i * RecordSize, RecordSize)))
                return TArchivio::Removal::Refused;
        }
    }
    if (!file.resize(keep * RecordSize) || !syncToDisk(file))
        return std::nullopt;
    return TArchivio::Removal::Removed;
}

bool writeAt(QFile &file, qint64 n, const QByteArray &record)
{
    return file.seek((n - 1) * RecordSize) && file.write(record) == RecordSize && syncToDisk(file);
}

// Writes over card n under the append lock, by way of the journal, so that a
// crash in between leaves the old card or the new one, never a mix.
bool rewriteLocked(QFile &file, const QString &path, qint64 n, const QByteArray &record)
{
    AppendLock lock(file);
    if (!lock.locked())
        return false;
    // Should the write in place fail, the journal stays: the next opening
    // completes the card rather than leave it torn.
    if (!RewriteJournal::write(path, {RewriteJournal::identityOf(file.handle()), n, record})
        || !writeAt(file, n, record))
        return false;
    RewriteJournal::remove(path);
    return true;
}

// The rewrite a crash cut short on this very file, if any: a journal of
// another file or one that is not whole is no rewrite of it.
std::optional<RewriteJournal::Rewrite> rewriteLeftFor(QFile &file, const QString &path)
{
    std::optional<RewriteJournal::Rewrite> rewrite = RewriteJournal::read(path, RecordSize);
    const bool ours = rewrite && rewrite->archiveIdentity == RewriteJournal::identityOf(file.handle())
                      && rewrite->record.size() == RecordSize && rewrite->card >= 1
                      && rewrite->card <= file.size() / RecordSize;
    return ours ? rewrite : std::nullopt;
}

// Completes a rewrite that a crash cut short; false when the card could not be written.
bool finishInterruptedRewrite(QFile &file, const QString &path)
{
    AppendLock lock(file);
    if (!lock.locked())
        return false;
    const std::optional<RewriteJournal::Rewrite> rewrite = rewriteLeftFor(file, path);
    if (rewrite && !writeAt(file, rewrite->card, rewrite->record))
        return false;
    RewriteJournal::remove(path);
    return true;
}

// Whether a rewrite that a crash cut short waits to be completed; nothing if
// the lock cannot be had.
std::optional<bool> rewritePending(QFile &file, const QString &path)
{
    // Shared: a journal seen while no writer holds the lock is a crash's.
    AppendLock lock(file, ByteLock::Kind::Shared);
    if (!lock.locked())
        return std::nullopt;
    return rewriteLeftFor(file, path).has_value();
}

QString journalName(const QString &archivePath)
{
    return QFileInfo(RewriteJournal::pathFor(archivePath)).fileName();
}

// The first paragraph of the archive-access message and the break after it.
constexpr char16_t AccessWarning[] = u"Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r";

QString failureText(ArchiveAccessError::Cause cause, const QString &journal)
{
    if (cause != ArchiveAccessError::Cause::BlockedJournal)
        return ArchiveAccessError::message();
    return QString::fromUtf16(AccessWarning)
           + QStringLiteral("Il file \"%1\" nella cartella di installazione del programma non è un file regolare: "
                            "eliminarlo o spostarlo a mano per poter di nuovo salvare le modifiche alle schede.")
                 .arg(journal);
}

}  // namespace

ArchiveAccessError::ArchiveAccessError(Cause cause, const QString &journal)
    : std::runtime_error(failureText(cause, journal).toStdString()), m_cause(cause), m_journal(journal)
{}

QString ArchiveAccessError::message()
{
    return QString::fromUtf16(AccessWarning)
           + QStringLiteral("Accertarsi di possedere i privilegi di scrittura nella cartella di installazione "
                            "del programma.");
}

QString ArchiveAccessError::text() const
{
    return QString::fromUtf8(what());
}

TArchivio::TArchivio() = default;
TArchivio::~TArchivio() = default;

void TArchivio::fail(ArchiveAccessError::Cause cause)
{
    m_file.reset();
    const bool aboutJournal =
        cause == ArchiveAccessError::Cause::PendingRewrite || cause == ArchiveAccessError::Cause::BlockedJournal;
    throw ArchiveAccessError(cause, aboutJournal ? journalName(m_path) : QString());
}

void TArchivio::OpenOrCreate(const QString &path)
{
    Open(path, ArchiveOpening::OrCreate);
}

void TArchivio::OpenForReading(const QString &path)
{
    Open(path, ArchiveOpening::ForReading);
}

void TArchivio::Open(const QString &path, ArchiveOpening opening)
{
    m_file.reset();
    m_position = 0;
    m_path = path;
    m_readOnly = opening == ArchiveOpening::ForReading;
    if (path.isEmpty() || path.size() > MaxPathLength)
        fail();
    auto file = std::make_unique<QFile>(path);
    // Opening for reading and writing creates a missing file empty.
    const QIODevice::OpenMode mode = m_readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (!RegularFile::open(*file, mode | QIODevice::Unbuffered)) {
        const QFileInfo there(path);
        fail(m_readOnly && !there.exists() && !there.isSymLink() ? ArchiveAccessError::Cause::Missing
                                                                 : ArchiveAccessError::Cause::Access);
    }
    m_file = std::move(file);
    // A journal that is no regular file is left alone: the archive still reads.
    if (RewriteJournal::state(path) != RewriteJournal::State::File)
        return;
    if (!m_readOnly) {
        if (!finishInterruptedRewrite(*m_file, path))
            fail();
        return;
    }
    const std::optional<bool> pending = rewritePending(*m_file, path);
    if (!pending)
        fail();
    if (*pending)
        fail(ArchiveAccessError::Cause::PendingRewrite);
}

qint64 TArchivio::Count()
{
    if (!m_file)
        fail();
    return m_file->size() / RecordSize;
}

QByteArray TArchivio::ReadCard(qint64 n)
{
    if (!m_file || n < 1 || n > Count())
        fail();
    if (!m_file->seek((n - 1) * RecordSize))
        fail();
    QByteArray record = m_file->read(RecordSize);
    if (record.size() != RecordSize)
        fail();
    m_position = n;
    return record;
}

bool TArchivio::AtEnd()
{
    return m_position >= Count();
}

QByteArray TArchivio::ReadBlock(qint64 maxCards)
{
    if (!m_file)
        fail();
    const qint64 cards = std::min(maxCards, Count() - m_position);
    if (cards <= 0)
        return {};
    if (!m_file->seek(m_position * RecordSize))
        fail();
    QByteArray block = m_file->read(cards * RecordSize);
    if (block.size() != cards * RecordSize)
        fail();
    m_position += cards;
    return block;
}

void TArchivio::WriteCard(qint64 n, const QByteArray &record)
{
    // Writing past the last card would leave a gap of zero-filled cards.
    if (!m_file || m_readOnly || record.size() != RecordSize || n < 1 || n > Count())
        fail();
    if (RewriteJournal::state(m_path) == RewriteJournal::State::NotAFile)
        fail(ArchiveAccessError::Cause::BlockedJournal);
    if (!rewriteLocked(*m_file, m_path, n, record))
        fail();
    m_position = n;
}

qint64 TArchivio::AppendCard(const QByteArray &record)
{
    if (record.size() != RecordSize)
        fail();
    return AppendCards(record);
}

qint64 TArchivio::AppendCards(const QByteArray &records)
{
    if (!m_file || m_readOnly || records.isEmpty() || records.size() % RecordSize != 0)
        fail();
    // The lock is let go before a failure closes the file, never after.
    const qint64 last = appendLocked(*m_file, records);
    if (last == 0)
        fail();
    m_position = last;
    return last;
}

qint64 TArchivio::AppendWholeCards(const QByteArray &records)
{
    if (!m_file || records.isEmpty() || records.size() % RecordSize != 0)
        fail();
    qint64 start = 0;
    const qint64 appended = appendWholeLocked(*m_file, records, start);
    if (appended > 0)
        m_position = start / RecordSize + appended;
    if (appended < records.size() / RecordSize)
        m_file.reset();
    return appended;
}

TArchivio::Removal TArchivio::RemoveLastCards(qint64 keep, qint64 count,
                                              const std::function<bool(qint64, QByteArrayView)> &removable)
{
    if (!m_file || m_readOnly || keep < 0 || count < keep)
        fail();
    // The lock is let go before a failure closes the file, never after.
    const std::optional<Removal> removal = removeLocked(*m_file, keep, count, removable);
    if (!removal)
        fail();
    if (*removal == Removal::Removed)
        m_position = std::min(m_position, keep);
    return *removal;
}

void TArchivio::Close()
{
    if (!m_file)
        return;
    m_file->close();
    const bool ok = m_file->error() == QFileDevice::NoError;
    m_file.reset();
    if (!ok)
        throw ArchiveAccessError();
}
