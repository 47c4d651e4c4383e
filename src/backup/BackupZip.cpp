#include "BackupZip.h"

#include "CheckedFile.h"
#include "ProgressMeter.h"
#include "RegularFile.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QFile>

#include <functional>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr qint64 BlockSize = 1 << 20;
// General purpose flag bit 0: the entry is encrypted.
constexpr quint16 EncryptedFlag = 0x0001;

bool addFile(QuaZip &zip, const BackupContent::Item &item, ProgressMeter &meter, BackupZip::Entry *entry,
             QString *problem)
{
    QFile source(item.path);
    if (!RegularFile::open(source, QIODevice::ReadOnly)) {
        *problem = item.path;
        return false;
    }
    const bool deflate = BackupContent::deflated(item.kind);
    QuaZipFile file(&zip);
    // Archives deflate well even at the fastest level; pictures are stored.
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(item.entry, item.path), nullptr, 0,
                   deflate ? Z_DEFLATED : 0, deflate ? Z_BEST_SPEED : 0))
        return false;
    *entry = {item.entry, 0, quint32(crc32(0, nullptr, 0)), 0, false};
    for (;;) {
        const QByteArray block = source.read(BlockSize);
        if (block.isEmpty()) {
            if (source.error() != QFileDevice::NoError) {
                *problem = item.path;
                return false;
            }
            break;
        }
        entry->crc = quint32(crc32(entry->crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(block.size())));
        entry->size += block.size();
        if (file.write(block) != block.size() || !meter.advance(block.size()))
            return false;
    }
    file.close();
    return file.getZipError() == ZIP_OK;
}

// Reads the current entry whole, handing each block to `sink`; false on a
// read or checksum failure, on more data than `limit`, or when `sink` says so.
bool readCurrent(QuaZip &zip, qint64 limit, const std::function<bool(const QByteArray &)> &sink)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 total = 0;
    for (;;) {
        const QByteArray block = file.read(BlockSize);
        if (block.isEmpty())
            break;
        total += block.size();
        if (total > limit || !sink(block))
            return false;
    }
    // Closing an entry read to its end checks its CRC.
    file.close();
    return file.getZipError() == UNZ_OK && total == limit;
}

// Calls `step` on each entry in turn as the current file; an empty zip has
// none, which is no failure.
bool forEachEntry(QuaZip &zip, const std::function<bool()> &step)
{
    if (zip.getEntriesCount() == 0)
        return zip.getZipError() == UNZ_OK;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (!step())
            return false;
    }
    return zip.getZipError() == UNZ_OK;
}

// A zip of no entries is its end record alone, which minizip will not open.
bool isEmptyZip(const QString &path)
{
    QFile file(path);
    static const QByteArray endRecordAlone = QByteArray("PK\x05\x06") + QByteArray(18, '\0');
    return RegularFile::open(file, QIODevice::ReadOnly) && file.size() == endRecordAlone.size()
           && file.readAll() == endRecordAlone;
}

}  // namespace

namespace BackupZip {

bool write(const QString &path, const QList<BackupContent::Item> &items, ProgressMeter &meter,
           QList<Entry> *written, QString *problem)
{
    problem->clear();
    // Made here, never opened over an existing file or through a link.
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0644);
    if (handle < 0)
        return false;
    QFile out;
    // Unbuffered, so that a failing write fails the call that made it.
    if (!out.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return false;
    }
    QuaZip zip(&out);
    zip.setAutoClose(false);
    zip.setUtf8Enabled(true);
    zip.setZip64Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    written->clear();
    for (const BackupContent::Item &item : items) {
        Entry entry;
        if (!addFile(zip, item, meter, &entry, problem)) {
            zip.close();
            return false;
        }
        written->append(entry);
    }
    zip.close();
    return zip.getZipError() == ZIP_OK && out.error() == QFileDevice::NoError && ::fsync(out.handle()) == 0;
}

bool entries(const QString &path, QList<Entry> *found)
{
    found->clear();
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return isEmptyZip(path);
    return forEachEntry(zip, [&zip, found] {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        found->append({info.name, qint64(info.uncompressedSize), info.crc, info.externalAttr >> 16,
                       (info.flags & EncryptedFlag) != 0});
        return true;
    });
}

bool verify(const QString &path, const QList<Entry> &expected, ProgressMeter &meter)
{
    QList<Entry> found;
    if (!entries(path, &found) || found.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found[i].name != expected[i].name || found[i].size != expected[i].size || found[i].crc != expected[i].crc)
            return false;
    }
    if (expected.isEmpty())
        return true;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    qsizetype i = 0;
    const auto count = [&meter](const QByteArray &block) { return meter.advance(block.size()); };
    return forEachEntry(zip, [&] { return i < expected.size() && readCurrent(zip, expected[i++].size, count); })
           && i == expected.size();
}

bool extract(const QString &path, const QList<int> &indexes, const QStringList &targets, ProgressMeter &meter,
             QString *problem)
{
    problem->clear();
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    qsizetype next = 0;
    int index = 0;
    const bool done = forEachEntry(zip, [&] {
        if (next >= indexes.size() || index++ != indexes[next])
            return true;
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        CheckedFile out(targets[next]);
        const bool ok = out.open()
                        && readCurrent(zip, qint64(info.uncompressedSize),
                                       [&](const QByteArray &block) {
                                           return out.write(block) && meter.advance(block.size());
                                       })
                        && out.commit();
        if (!ok)
            *problem = info.name;
        ++next;
        return ok;
    });
    return done && next == indexes.size();
}

}  // namespace BackupZip
