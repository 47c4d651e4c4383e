#include "storage/CheckedFile.h"

#include <QFileInfo>

#include <unistd.h>

CheckedFile::CheckedFile(const QString &path) : m_file(path)
{}

CheckedFile::~CheckedFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool CheckedFile::open()
{
    m_failed = false;
    // QSaveFile would write through a link in the last component; refuse it.
    if (QFileInfo(m_file.fileName()).isSymLink()) {
        m_failed = true;
        return false;
    }
    // Unbuffered, so a failing write is seen by the write that failed and not
    // lost in a flush that nobody checks.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        m_failed = true;
    return !m_failed;
}

bool CheckedFile::write(QByteArrayView data)
{
    if (m_failed || !m_file.isOpen())
        return false;
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = m_file.write(data.data() + done, data.size() - done);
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
