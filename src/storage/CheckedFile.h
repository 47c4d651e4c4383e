#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Writes a whole file so that it lands complete or not at all: every write
// and the flush are checked and the data reaches the disk before the new file
// takes the old one's place. Qt's own QSaveFile alone is not enough: after a
// buffered write fails (a full disk) it still renames the short file into place.
// Any failure, or destroying the object before commit(), leaves the old file
// exactly as it was. A link in the last component is never written through:
// the write fails.
class CheckedFile {
public:
    explicit CheckedFile(const QString &path);
    ~CheckedFile();
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    bool open();
    // False once any write has failed; later writes then do nothing.
    bool write(QByteArrayView data);
    // Flushes, syncs and renames into place; false keeps the old file.
    bool commit();

    // The whole of data as the file's new content, in one call.
    static bool replace(const QString &path, QByteArrayView data);

private:
    QSaveFile m_file;
    bool m_failed = false;
};
