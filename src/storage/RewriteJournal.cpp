/*
 * Keeps one pending card rewrite in a file beside the archive. TArchivio calls write before it
 * touches the card and remove once the card is synced; on a later opening it uses state and read
 * to find a rewrite left over, and compares identityOf with the stored identity before replaying
 * it. No lock is taken here: TArchivio holds the append lock around write, read and remove.
 */
#include "storage/RewriteJournal.h"

#include "storage/CheckedFile.h"
#include "storage/DiskSync.h"
#include "storage/RegularFile.h"

#include <QFileInfo>
#include <QtEndian>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace RewriteJournal {

namespace {

constexpr QByteArrayView Magic = "NMTJRNL1";
// The magic at offset 0, the archive's identity at 8 and the card number at 16, both
// little-endian; the record follows at 24.
constexpr qsizetype HeaderSize = 8 + 8 + 8;

// Makes the journal's rename survive a power cut before the card is written
// over; otherwise an older journal could come back and be replayed.
bool syncFolderOf(const QString &path)
{
    return DiskSync::folder(QFileInfo(path).absolutePath());
}

}  // namespace

quint64 identityOf(int handle)
{
#ifdef Q_OS_WIN
    Q_UNUSED(handle);
    return 0;
#else
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        return 0;
    // Device 2 and inode 5 give 2 * 2^40 + 5 = 2199023255557.
    return (quint64(info.st_dev) << 40) ^ quint64(info.st_ino);
#endif
}

QString pathFor(const QString &archivePath)
{
    return archivePath + QStringLiteral("-journal");
}

bool write(const QString &archivePath, const Rewrite &rewrite)
{
    QByteArray bytes;
    bytes.reserve(HeaderSize + rewrite.record.size());
    bytes.append(Magic);
    char number[8];
    qToLittleEndian<quint64>(rewrite.archiveIdentity, number);
    bytes.append(number, sizeof number);
    qToLittleEndian<qint64>(rewrite.card, number);
    bytes.append(number, sizeof number);
    bytes.append(rewrite.record);
    const QString journal = pathFor(archivePath);
    return CheckedFile::replace(journal, bytes) && syncFolderOf(journal);
}

State state(const QString &archivePath)
{
    const QFileInfo info(pathFor(archivePath));
    // Tested first because exists() follows links and would report a dangling one as nothing
    // there.
    if (info.isSymLink())
        return State::NotAFile;
    if (!info.exists())
        return State::None;
    return info.isFile() ? State::File : State::NotAFile;
}

std::optional<Rewrite> read(const QString &archivePath, qint64 recordSize)
{
    QFile file(pathFor(archivePath));
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return std::nullopt;
    // The extra byte makes a journal that is too long fail the size check.
    const QByteArray bytes = file.read(HeaderSize + recordSize + 1);
    // The empty rewrite has card 0 and no record, which TArchivio does not accept for replay.
    if (bytes.size() != HeaderSize + recordSize || !bytes.startsWith(Magic))
        return Rewrite{};
    const char *header = bytes.constData() + Magic.size();
    return Rewrite{qFromLittleEndian<quint64>(header), qFromLittleEndian<qint64>(header + 8), bytes.mid(HeaderSize)};
}

void remove(const QString &archivePath)
{
    // Left behind, a journal only writes again what the card already holds.
    if (state(archivePath) == State::File)
        QFile::remove(pathFor(archivePath));
}

}  // namespace RewriteJournal
