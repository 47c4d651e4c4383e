/*
 * Writes, lists, checks and unpacks backup zips through libzip, and parses the end record and
 * central directory by hand where raw bytes are needed. write() only queues a FileSource for each
 * item; zip_close() then pulls the files through them, which fills the Entry list that verify()
 * can take as its expectation. The reading functions open the zip afresh on each call, and those
 * that unpack data share readData(), which holds every entry to its size and checksum. A zip
 * without entries goes round libzip by way of writeEmptyZip() and isEmptyZip(). A cancel from the
 * ProgressMeter comes back as false, like a failure.
 */
#include "backup/BackupZip.h"

#include "backup/ProgressMeter.h"
#include "storage/CheckedFile.h"
#include "storage/DiskSync.h"
#include "storage/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace {

// One MiB caps a single read, so the meter is asked at least once per MiB and a block's length
// always fits the uInt that crc32() takes.
constexpr qint64 BlockSize = 1 << 20;

// Discarding closes without writing, so an early return in write() drops the queued entries and
// makes no zip. Only an explicit zip_close() writes one.
struct ZipCloser {
    void operator()(zip_t *zip) const { zip_discard(zip); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct EntryCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using EntryHandle = std::unique_ptr<zip_file_t, EntryCloser>;

ZipHandle openForReading(const QString &path)
{
    // zip_open() wants a place for its error code, but callers see only a null handle.
    int error = 0;
    return ZipHandle(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
}

// The data of one file as libzip pulls it while writing the zip: read in
// blocks from the file opened without following a link, counted against the
// meter, and summed into the entry's size and checksum as it passes.
class FileSource {
public:
    // Keeps references only: item, meter, entry and problem must stay in place until zip_close()
    // has returned, because the file is read then and not when the source is added.
    FileSource(const BackupContent::Item &item, ProgressMeter &meter, BackupZip::Entry &entry, QString &problem)
        : m_item(item), m_meter(meter), m_entry(entry), m_problem(problem)
    {
        zip_error_init(&m_error);
    }
    ~FileSource() { zip_error_fini(&m_error); }

    // libzip takes a plain function and a pointer; the pointer is the FileSource that addFile()
    // handed to zip_source_function().
    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<FileSource *>(self)->handle(data, length, command);
    }

private:
    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (!RegularFile::open(m_file, QIODevice::ReadOnly))
                return failOnFile();
            // Size and checksum start over at each open, so a source opened again does not count
            // its bytes twice in the entry.
            m_entry.size = 0;
            m_entry.crc = quint32(crc32(0, nullptr, 0));
            return 0;
        case ZIP_SOURCE_READ: return read(static_cast<char *>(data), length);
        case ZIP_SOURCE_CLOSE: m_file.close(); return 0;
        case ZIP_SOURCE_STAT: return stat(data, length);
        // After a command has returned -1, libzip asks here for the reason, which is why the
        // failing paths set m_error first.
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_error, data, length);
        // libzip owns the object once the source is made, and this is the last command it sends.
        // Nothing may touch the object afterwards.
        case ZIP_SOURCE_FREE: delete this; return 0;
        // Seeking is not offered, so libzip reads the file from front to back, the order in which
        // the running checksum needs the bytes.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }

    zip_int64_t read(char *data, zip_uint64_t length)
    {
        const qint64 n = m_file.read(data, qint64(qMin<zip_uint64_t>(length, BlockSize)));
        if (n < 0)
            return failOnFile();
        m_entry.crc = quint32(crc32(m_entry.crc, reinterpret_cast<const Bytef *>(data), uInt(n)));
        m_entry.size += n;
        // Refusing to go on makes zip_close() fail. m_problem is left alone, so a cancel, unlike
        // an unreadable file, names no path.
        if (!m_meter.advance(n)) {
            zip_error_set(&m_error, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        return n;
    }

    // Tells libzip the size and time found on disk beforehand. The entry's own size comes from the
    // bytes read, not from here.
    zip_int64_t stat(void *data, zip_uint64_t length)
    {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&m_error, ZIP_ER_INVAL, 0);
            return -1;
        }
        const QFileInfo info(m_item.path);
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        // Only the fields flagged here count as known; the checksum is not among them, since the
        // data has not been read yet.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = zip_uint64_t(info.size());
        st->mtime = time_t(info.lastModified().toSecsSinceEpoch());
        return sizeof(zip_stat_t);
    }

    zip_int64_t failOnFile()
    {
        m_problem = m_item.path;
        zip_error_set(&m_error, ZIP_ER_READ, 0);
        return -1;
    }

    const BackupContent::Item &m_item;
    ProgressMeter &m_meter;
    BackupZip::Entry &m_entry;
    QString &m_problem;
    // Built from m_item, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    QFile m_file{m_item.path};
    zip_error_t m_error;
};

// Ownership moves in steps: until zip_source_function() succeeds the FileSource is deleted by
// hand, then zip_source_free() deletes it through ZIP_SOURCE_FREE, and once zip_file_add()
// succeeds the zip owns it all. A second release at any step would be a double free.
bool addFile(zip_t *zip, const BackupContent::Item &item, ProgressMeter &meter, BackupZip::Entry &entry,
             QString &problem)
{
    auto *source = new FileSource(item, meter, entry, problem);
    zip_source_t *data = zip_source_function(zip, &FileSource::callback, source);
    if (!data) {
        delete source;
        return false;
    }
    // Without the overwrite flag, a name already in the zip makes this fail instead of replacing
    // the earlier entry.
    const zip_int64_t index = zip_file_add(zip, item.entry.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        return false;
    }
    // Archives deflate well even at the fastest level; pictures are stored.
    const bool deflate = BackupContent::deflated(item.kind);
    // The Unix mode goes into the upper 16 bits of the external attributes: 0100644 is 0x81a4 and
    // is stored as 0x81a40000. lstat() describes a link itself, not its target; if it fails, a
    // plain file with mode 0644 is assumed.
    struct stat info {};
    const quint32 mode = ::lstat(QFile::encodeName(item.path).constData(), &info) == 0 ? info.st_mode : 0100644;
    return zip_set_file_compression(zip, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, deflate ? 1 : 0)
               == 0
           && zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16) == 0;
}

// Made here, never opened over an existing file or through a link.
bool createExclusive(const QString &path, int *handle)
{
    *handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return *handle >= 0;
}

// A zip of no entries is its end record alone, with its comment; libzip writes no file for it.
constexpr qint64 EndRecordSize = 22;
// The comment's length is a 16-bit field. An end record therefore starts within the last 22 +
// 65535 = 65557 bytes of the file.
constexpr qint64 LongestComment = 0xffff;

// Four signature bytes and 18 zeros make the 22 bytes, so all counts, sizes and offsets are zero.
// The comment's length goes in at 20 and 21, low byte first: 300 is 0x012c, stored as 2c 01. The
// comment must not exceed LongestComment, which write() checks.
QByteArray endRecordAlone(const QByteArray &comment)
{
    QByteArray record = QByteArray("PK\x05\x06") + QByteArray(EndRecordSize - 4, '\0');
    record[20] = char(comment.size() & 0xff);
    record[21] = char(comment.size() >> 8);
    return record + comment;
}

bool writeEmptyZip(const QString &path, const QByteArray &comment)
{
    int handle = -1;
    if (!createExclusive(path, &handle))
        return false;
    const QByteArray record = endRecordAlone(comment);
    const bool written =
        ::write(handle, record.constData(), size_t(record.size())) == record.size() && ::fsync(handle) == 0;
    // close() comes first in the condition so that the handle is closed even when writing failed,
    // and its own failure counts too.
    return ::close(handle) == 0 && written;
}

// Rebuilds the record from whatever follows the first 22 bytes and compares the whole file with
// it. A nonzero count, a wrong comment length or extra bytes all make it differ. The size check
// first keeps readAll() to 65557 bytes at most.
bool isEmptyZip(const QString &path)
{
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly) || file.size() < EndRecordSize
        || file.size() > EndRecordSize + LongestComment)
        return false;
    const QByteArray bytes = file.readAll();
    return bytes == endRecordAlone(bytes.mid(EndRecordSize));
}

// An entry whose name, size or checksum libzip cannot give is refused, since readData() relies on
// the last two. The shift undoes the one in addFile(): 0x81a40000 becomes 0100644 again.
bool statEntry(zip_t *zip, zip_uint64_t index, BackupZip::Entry &info)
{
    zip_stat_t st;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)
        || !(st.valid & ZIP_STAT_CRC) || zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return false;
    const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    info = {QString::fromUtf8(st.name), qint64(st.size), st.crc, attributes >> 16, encrypted};
    return true;
}

// Reads one entry whole, handing each block to `sink`; false on a read
// failure, when the data differs from the size or checksum expected, or when
// `sink` says so.
bool readData(zip_t *zip, zip_uint64_t index, const BackupZip::Entry &expected,
              const std::function<bool(QByteArrayView)> &sink)
{
    const EntryHandle file(zip_fopen_index(zip, index, 0));
    if (!file)
        return false;
    // One buffer serves every block, so the view given to `sink` holds only during that call.
    QByteArray block(BlockSize, Qt::Uninitialized);
    qint64 total = 0;
    auto crc = quint32(crc32(0, nullptr, 0));
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), block.data(), zip_uint64_t(block.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += n;
        // Checked before the block is handed on, so `sink` never gets more than the stated size.
        // With 10 bytes stated and blocks of 4, the third brings the total to 12 and is withheld.
        if (total > expected.size)
            return false;
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(n)));
        if (!sink(QByteArrayView(block.constData(), n)))
            return false;
    }
    // The checksum is known only at the end, when `sink` already has the data; on false the caller
    // must not use what it collected.
    return total == expected.size && crc == expected.crc;
}

// Put together byte by byte, so neither the machine's byte order nor the alignment of `p` matters:
// 2c 01 gives 300.
quint32 little16(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 little32(const uchar *p)
{
    return little16(p) | little16(p + 2) << 16;
}

quint64 little64(const uchar *p)
{
    return quint64(little32(p)) | quint64(little32(p + 4)) << 32;
}

// An offset of -1 means that no directory was found.
struct CentralDirectory {
    qint64 offset = -1;
    qint64 size = 0;
};

// Where the central directory lies, from the end record (and its Zip64
// form when the plain one says so).
CentralDirectory findCentralDirectory(QFile &file)
{
    // Reaches 20 bytes further back than the longest comment needs, to take in the Zip64 locator
    // that precedes the end record.
    const qint64 tailStart = qMax<qint64>(0, file.size() - EndRecordSize - LongestComment - 20);
    if (!file.seek(tailStart))
        return {};
    const QByteArray tail = file.read(file.size() - tailStart);
    const qsizetype end = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0 || tail.size() - end < EndRecordSize)
        return {};
    const auto *record = reinterpret_cast<const uchar *>(tail.constData() + end);
    CentralDirectory found{little32(record + 16), little32(record + 12)};
    // All ones in either field means the real value did not fit and stands in the Zip64 record.
    if (found.offset != 0xffffffff && found.size != 0xffffffff)
        return found;
    // The Zip64 locator sits just before the end record.
    if (end < 20 || little32(record - 20) != 0x07064b50 || !file.seek(qint64(little64(record - 20 + 8))))
        return {};
    const QByteArray zip64 = file.read(56);
    const auto *record64 = reinterpret_cast<const uchar *>(zip64.constData());
    if (zip64.size() < 56 || little32(record64) != 0x06064b50)
        return {};
    return {qint64(little64(record64 + 48)), qint64(little64(record64 + 40))};
}

// Makes a refused name printable: a line feed in "a.jpg" after the "a" shows as "a\x0a.jpg".
QString shownWithControls(const QByteArray &name)
{
    QString text;
    for (const char c : name) {
        const auto byte = uchar(c);
        text += byte < 0x20 || byte == 0x7f ? QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'))
                                            : QString(QLatin1Char(c));
    }
    return text;
}

}  // namespace

namespace BackupZip {

// Reads the names from the central directory with their stored lengths. statEntry() gets them as C
// strings, which end at a zero byte, so such a byte would go unseen there. On false, a filled
// `offending` means a control character and an empty one that the directory could not be read.
bool namesFreeOfControls(const QString &path, QString *offending)
{
    offending->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const CentralDirectory directory = findCentralDirectory(file);
    // The size comes from the file itself, so it is bounded to 1 GiB before a buffer of that size
    // is read.
    constexpr qint64 LargestDirectory = qint64(1) << 30;
    if (directory.offset < 0 || directory.size > LargestDirectory || !file.seek(directory.offset))
        return false;
    const QByteArray bytes = file.read(directory.size);
    if (bytes.size() != directory.size)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    constexpr qsizetype HeaderSize = 46;
    // Each header is 46 fixed bytes followed by name, extra field and comment, whose lengths stand
    // at 28, 30 and 32. A 10-byte name with nothing else puts the next header 56 bytes on. The
    // lengths are checked against what is left before anything is cut out.
    for (qsizetype at = 0; at < bytes.size();) {
        if (bytes.size() - at < HeaderSize || little32(p + at) != 0x02014b50)
            return false;
        const qsizetype nameLength = little16(p + at + 28);
        const qsizetype rest = nameLength + little16(p + at + 30) + little16(p + at + 32);
        if (bytes.size() - at - HeaderSize < rest)
            return false;
        const QByteArray name = bytes.mid(at + HeaderSize, nameLength);
        if (std::any_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; })) {
            *offending = shownWithControls(name);
            return false;
        }
        at += HeaderSize + rest;
    }
    return true;
}

bool write(const QString &path, const QList<BackupContent::Item> &items, const QByteArray &comment,
           ProgressMeter &meter, QList<Entry> *written, QString *problem)
{
    problem->clear();
    written->clear();
    // A longer comment would be cut by the 16-bit cast below and would not fit the length field of
    // an empty zip.
    if (comment.size() > LongestComment)
        return false;
    if (items.isEmpty())
        return writeEmptyZip(path, comment);
    // lstat() also reports a link that points nowhere, so anything at all under this name stops
    // the write.
    struct stat existing {};
    if (::lstat(QFile::encodeName(path).constData(), &existing) == 0)
        return false;
    int error = 0;
    // libzip writes a temporary file beside `path` and renames it only once whole.
    ZipHandle zip(zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error));
    if (!zip)
        return false;
    if (!comment.isEmpty()
        && zip_set_archive_comment(zip.get(), comment.constData(), zip_uint16_t(comment.size())) != 0)
        return false;
    // Filled by the sources while libzip pulls them on closing.
    QList<Entry> entries(items.size());
    // The list has its full length before the first source takes a reference into it; growing it
    // in this loop could move the entries away from under them.
    for (qsizetype i = 0; i < items.size(); ++i) {
        entries[i].name = items[i].entry;
        if (!addFile(zip.get(), items[i], meter, entries[i], *problem))
            return false;
    }
    // All reading, compressing and progress happens in this call, so an unreadable file or a
    // cancel shows up here. On failure the handle still owns the zip and discards it.
    if (zip_close(zip.get()) != 0)
        return false;
    // A successful zip_close() has already freed the archive, so the handle must let go of it or
    // it would be freed twice.
    zip.release();
    *written = entries;
    return DiskSync::file(path);
}

// The list follows the zip's own order, so a position in it is the index that extract() takes. On
// false it may hold the entries read before the failure.
bool entries(const QString &path, QList<Entry> *found)
{
    found->clear();
    const ZipHandle zip = openForReading(path);
    // No handle can also mean a zip without entries; isEmptyZip() tells that from a broken file,
    // and the list rightly stays empty.
    if (!zip)
        return isEmptyZip(path);
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0)
        return false;
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry entry;
        if (!statEntry(zip.get(), zip_uint64_t(i), entry))
            return false;
        found->append(entry);
    }
    return true;
}

QByteArray comment(const QString &path)
{
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly) || file.size() < EndRecordSize)
        return {};
    const qint64 tailStart = qMax<qint64>(0, file.size() - EndRecordSize - LongestComment);
    if (!file.seek(tailStart))
        return {};
    const QByteArray tail = file.read(file.size() - tailStart);
    // The end record whose comment reaches exactly to the end of the file.
    for (qsizetype at = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4)); at >= 0;
         at = at > 0 ? tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4), at - 1) : -1) {
        // Too close to the end to be a whole record. The search stops after position 0, because
        // going on from -1 would make lastIndexOf() start from the end again.
        if (tail.size() - at < EndRecordSize)
            continue;
        // Tells the record from the same four bytes inside a comment. In a tail of 1122 bytes, a
        // record at 1000 with length 100 fits, as 1000 + 22 + 100 = 1122; a match at 1050 would
        // need a length of 50.
        const qsizetype length = little16(reinterpret_cast<const uchar *>(tail.constData() + at + 20));
        if (at + EndRecordSize + length == tail.size())
            return tail.mid(at + EndRecordSize);
    }
    return {};
}

// Compares names, sizes and checksums first, in order, and only then unpacks all the data, so a
// zip with the wrong contents fails early. `expected` must be in the zip's order.
bool verify(const QString &path, const QList<Entry> &expected, ProgressMeter &meter)
{
    QList<Entry> found;
    if (!entries(path, &found) || found.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found[i].name != expected[i].name || found[i].size != expected[i].size || found[i].crc != expected[i].crc)
            return false;
    }
    // The entry list was already found empty above, and there is no data to read.
    if (expected.isEmpty())
        return true;
    const ZipHandle zip = openForReading(path);
    if (!zip)
        return false;
    const auto count = [&meter](QByteArrayView block) { return meter.advance(block.size()); };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (!readData(zip.get(), zip_uint64_t(i), expected[i], count))
            return false;
    }
    return true;
}

// The stated size is held against `limit` before reading, and readData() stops at that size, so
// `content` cannot outgrow the limit. On false it may hold part of the data.
bool readEntry(const QString &path, const QString &name, qint64 limit, QByteArray *content)
{
    content->clear();
    const ZipHandle zip = openForReading(path);
    if (!zip)
        return false;
    const zip_int64_t index = zip_name_locate(zip.get(), name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    Entry entry;
    if (index < 0 || !statEntry(zip.get(), zip_uint64_t(index), entry) || entry.size > limit)
        return false;
    return readData(zip.get(), zip_uint64_t(index), entry, [content](QByteArrayView block) {
        content->append(block);
        return true;
    });
}

// `indexes` and `targets` run in parallel, so there must be a target for each index: {4, 0} puts
// entry 4 in the first target and entry 0 in the second. The first failure ends the run, and
// targets committed before it stay.
bool extract(const QString &path, const QList<int> &indexes, const QStringList &targets, ProgressMeter &meter,
             QString *problem)
{
    problem->clear();
    const ZipHandle zip = openForReading(path);
    if (!zip)
        return false;
    for (qsizetype next = 0; next < indexes.size(); ++next) {
        const auto index = zip_uint64_t(indexes[next]);
        Entry entry;
        if (!statEntry(zip.get(), index, entry))
            return false;
        CheckedFile out(targets[next]);
        // commit() is reached only when readData() has confirmed size and checksum. A cancel ends
        // in the same branch as a failed write, with the entry's name in `problem`.
        const bool ok =
            out.open()
            && readData(zip.get(), index, entry,
                        [&](QByteArrayView block) { return out.write(block) && meter.advance(block.size()); })
            && out.commit();
        if (!ok) {
            *problem = entry.name;
            return false;
        }
    }
    return true;
}

}  // namespace BackupZip
