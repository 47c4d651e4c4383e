#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

class QFile;

// Any failure to reach an archive file.
class ArchiveAccessError : public std::runtime_error {
public:
    ArchiveAccessError();
    // The text every window shows for the failure (with its LF CR LF CR break).
    static QString message();
};

// Access to one archive file within one user action: open (or create),
// read and write by card number, close. Every failure throws ArchiveAccessError
// and leaves the file closed.
class TArchivio {
public:
    static constexpr int MaxPathLength = 259;

    TArchivio();
    ~TArchivio();
    TArchivio(const TArchivio &) = delete;
    TArchivio &operator=(const TArchivio &) = delete;

    void OpenOrCreate(const QString &path);
    qint64 Count();
    QByteArray ReadCard(qint64 n);
    QByteArray ReadNext();
    bool AtEnd();
    void WriteCard(qint64 n, const QByteArray &record);
    qint64 AppendCard(const QByteArray &record);
    void Close();

    qint64 position() const { return m_position; }

    // Sequential reading in large blocks: the records from the position on,
    // `maxCards` at most, as one contiguous byte array; the position moves past them.
    QByteArray ReadBlock(qint64 maxCards);

private:
    [[noreturn]] void fail();
    void readAhead();

    std::unique_ptr<QFile> m_file;
    QString m_path;  // a file opened from its descriptor keeps no name
    qint64 m_position = 0;
    // Records read ahead by ReadNext, starting at card m_aheadFirst + 1.
    QByteArray m_ahead;
    qint64 m_aheadFirst = 0;
};
