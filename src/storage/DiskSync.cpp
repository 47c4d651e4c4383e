#include "storage/DiskSync.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>

namespace {

bool syncOpened(const QString &path, int flags)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    return ::close(handle) == 0 && synced;
}

}  // namespace
#endif

namespace DiskSync {

bool folder(const QString &path)
{
#ifdef Q_OS_WIN
    // A folder cannot be flushed there; NTFS journals its names itself.
    Q_UNUSED(path);
    return true;
#else
    return syncOpened(path, O_DIRECTORY);
#endif
}

#ifndef Q_OS_WIN
bool file(const QString &path)
{
    return syncOpened(path, O_NOFOLLOW);
}
#endif

}  // namespace DiskSync
