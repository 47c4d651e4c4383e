/*
 * Takes and releases a lock on one byte, through LockFileEx on Windows and fcntl elsewhere. lock()
 * and tryLock() both go through attempt(), which alone sets m_locked, and the destructor reads
 * that flag to decide whether to unlock. The handle is borrowed and never closed here, so it has
 * to stay open while the object uses it.
 */
#include "storage/ByteLock.h"

#include <QDeadlineTimer>
#include <QThread>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#endif

namespace {

constexpr int PollMs = 20;

#ifdef Q_OS_WIN
HANDLE osHandle(int handle)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
}

OVERLAPPED range(qint64 offset)
{
    OVERLAPPED where{};
    where.Offset = DWORD(offset & 0xFFFFFFFF);
    where.OffsetHigh = DWORD(offset >> 32);
    return where;
}
#else
// An OFD lock: tied to the handle, not to the process, so closing another
// handle of the same file does not drop it.
bool setLock(int handle, qint64 offset, short type, int command)
{
    // The zeroing is needed: an OFD command fails with EINVAL unless l_pid is 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    int rc;
    // A signal can interrupt the waiting command, so EINTR asks again.
    do {
        rc = ::fcntl(handle, command, &lock);
    } while (rc == -1 && errno == EINTR);
    return rc == 0;
}
#endif

}  // namespace

ByteLock::ByteLock(int handle, qint64 offset, Kind kind) : m_handle(handle), m_offset(offset), m_kind(kind)
{}

ByteLock::~ByteLock()
{
    // Without this check, an object that never got the lock could release one another object holds
    // through the same handle.
    if (!m_locked)
        return;
#ifdef Q_OS_WIN
    OVERLAPPED where = range(m_offset);
    UnlockFileEx(osHandle(m_handle), 0, 1, 0, &where);
#else
    setLock(m_handle, m_offset, F_UNLCK, F_OFD_SETLK);
#endif
}

bool ByteLock::attempt(bool wait)
{
    if (m_handle < 0)
        return false;
#ifdef Q_OS_WIN
    OVERLAPPED where = range(m_offset);
    const DWORD kind = m_kind == Kind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    const DWORD flags = kind | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    m_locked = LockFileEx(osHandle(m_handle), flags, 0, 1, 0, &where);
#else
    m_locked =
        setLock(m_handle, m_offset, m_kind == Kind::Exclusive ? F_WRLCK : F_RDLCK, wait ? F_OFD_SETLKW : F_OFD_SETLK);
#endif
    return m_locked;
}

bool ByteLock::lock()
{
    return m_locked || attempt(true);
}

bool ByteLock::tryLock(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    // The try precedes the deadline check, so a wait of 0 still tries once; 50 ms gives tries at
    // about 0, 20, 40 and 60 ms.
    while (!m_locked && !attempt(false)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(PollMs);
    }
    return true;
}
