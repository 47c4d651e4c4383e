#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>

// Writes a whole file so that it lands complete or not at all: every write
// and the flush are checked and the data reaches the disk before the new file
// takes the old one's place. Qt's own QSaveFile alone is not enough: after a
// buffered write fails (a full disk) it still renames the short file into place.
// Any failure, or destroying the object before commit(), leaves the old file
// exactly as it was. A link in the last component is never written through:
// the write fails.
class CheckedFile {
public:
    // A file of the user's reaches the disk before it takes the old one's
    // place. A file the program can make again at any time (a cache) is only
    // renamed into place: readers still never see it half written, a crash
    // at worst leaves one to make again, and no disk flush per file is paid.
    enum class Sync { ToDisk, Skipped };

    explicit CheckedFile(const QString &path, Sync sync = Sync::ToDisk);
    ~CheckedFile();
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    // With `permissions`, the new file has them before any byte is written,
    // whatever the old one had.
    bool open(QFileDevice::Permissions permissions = {});
    // False once any write has failed; later writes then do nothing.
    bool write(QByteArrayView data);
    // Flushes, syncs (unless skipped) and renames into place; false keeps the old file.
    bool commit();

    // The whole of data as the file's new content, in one call.
    static bool replace(const QString &path, QByteArrayView data);

private:
    QFileDevice &device();
    bool commitUnsynced();

    Sync m_sync;
    QSaveFile m_file;           // Sync::ToDisk: QSaveFile syncs before its rename
    QTemporaryFile m_unsynced;  // Sync::Skipped: a file of its own beside the target
    bool m_failed = false;
};
