#include "storage/CheckedFile.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

CheckedFile::CheckedFile(const QString &path, Sync sync)
    : m_sync(sync), m_file(path), m_unsynced(path + QStringLiteral(".XXXXXX"))
{}

CheckedFile::~CheckedFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

QFileDevice &CheckedFile::device()
{
    if (m_sync == Sync::ToDisk)
        return m_file;
    return m_unsynced;
}

bool CheckedFile::open(QFileDevice::Permissions permissions)
{
    m_failed = false;
    // QSaveFile would write through a link in the last component; refuse it.
    if (QFileInfo(m_file.fileName()).isSymLink()) {
        m_failed = true;
        return false;
    }
    // Unbuffered, so a failing write is seen by the write that failed and not
    // lost in a flush that nobody checks; the unsynced file's flush is checked.
    const bool opened =
        m_sync == Sync::ToDisk ? m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) : m_unsynced.open();
    if (!opened || (permissions && !device().setPermissions(permissions)))
        m_failed = true;
    return !m_failed;
}

bool CheckedFile::write(QByteArrayView data)
{
    if (m_failed || !device().isOpen())
        return false;
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = device().write(data.data() + done, data.size() - done);
        if (n <= 0) {
            m_failed = true;
            return false;
        }
        done += n;
    }
    return true;
}

bool CheckedFile::commit()
{
    if (m_sync == Sync::Skipped)
        return commitUnsynced();
    if (!m_file.isOpen())
        return false;
    if (m_failed || !m_file.flush() || m_file.error() != QFileDevice::NoError || ::fsync(m_file.handle()) != 0) {
        m_file.cancelWriting();
        return false;
    }
    return m_file.commit();
}

bool CheckedFile::replace(const QString &path, QByteArrayView data)
{
    CheckedFile file(path);
    return file.open() && file.write(data) && file.commit();
}

bool CheckedFile::commitUnsynced()
{
    if (!m_unsynced.isOpen() || m_failed || !m_unsynced.flush() || m_unsynced.error() != QFileDevice::NoError)
        return false;  // the temporary file goes with the object
    // The name makes the file visible under its temporary name if it was not
    // yet; rename() then takes the old file's place in one step.
    const QByteArray temporary = QFile::encodeName(m_unsynced.fileName());
    m_unsynced.close();
    if (std::rename(temporary.constData(), QFile::encodeName(m_file.fileName()).constData()) != 0)
        return false;
    m_unsynced.setAutoRemove(false);
    return true;
}
