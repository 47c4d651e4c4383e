#pragma once

#include "backup/BackupContent.h"

#include <QList>
#include <QString>

class ProgressMeter;

// The zip side of backups, on libzip.
namespace BackupZip {

struct Entry {
    QString name;
    qint64 size = 0;  // uncompressed
    quint32 crc = 0;
    quint32 mode = 0;  // Unix type and permissions from the external attributes; 0 when none
    bool encrypted = false;
};

// Writes the items into a new zip at `path`, which must not exist yet (a link
// there is not followed), with `comment` as the zip's comment. Every write is
// checked and the file synced. On failure `problem` names the file that could
// not be read, or is empty when the zip could not be written.
bool write(const QString &path, const QList<BackupContent::Item> &items, const QByteArray &comment,
           ProgressMeter &meter, QList<Entry> *written, QString *problem);
// Reads the zip back whole: the same entries in the same order with the same
// sizes and checksums, and every entry's data decompresses to its checksum.
bool verify(const QString &path, const QList<Entry> &expected, ProgressMeter &meter);
// The central directory; false when the file is no readable zip.
bool entries(const QString &path, QList<Entry> *found);
// The zip's comment as its bytes stand; empty when it has none or is no zip.
QByteArray comment(const QString &path);
// Whether every entry name, as its bytes stand in the central directory, is
// free of control characters (a NUL above all, which would cut a name short
// where the zip library hands names on as C strings). False as well when the
// central directory cannot be read; `offending` then is empty, else the name
// with its control characters shown as "\xNN".
bool namesFreeOfControls(const QString &path, QString *offending);
// The content of the entry called `name`, at most `limit` bytes long and
// checked against its checksum; false when there is none such.
bool readEntry(const QString &path, const QString &name, qint64 limit, QByteArray *content);
// Extracts the entries at `indexes` (positions in the central directory) to
// `targets`, each written whole through CheckedFile and checked against its
// size and checksum; on failure `problem` is the entry that failed.
bool extract(const QString &path, const QList<int> &indexes, const QStringList &targets, ProgressMeter &meter,
             QString *problem);

}  // namespace BackupZip
