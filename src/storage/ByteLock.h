#pragma once

#include <QtGlobal>

// A lock on one byte of an open file: exclusive, or shared with other shared
// holders (which needs only the right to read the file). The system drops it
// when the handle is closed or the process ends, however it ends, so a killed
// holder never leaves a lock behind (a lock file's mere presence would). Locks
// of one handle are its own: another handle of the same process contends like
// another process.
class ByteLock {
public:
    enum class Kind { Exclusive, Shared };

    ByteLock(int handle, qint64 offset, Kind kind = Kind::Exclusive);
    ~ByteLock();
    ByteLock(const ByteLock &) = delete;
    ByteLock &operator=(const ByteLock &) = delete;

    // Waits as long as the holder keeps it.
    bool lock();
    // Gives up after `waitMs` milliseconds.
    bool tryLock(int waitMs);
    bool locked() const { return m_locked; }

private:
    bool attempt(bool wait);

    int m_handle;
    qint64 m_offset;
    Kind m_kind;
    bool m_locked = false;
};
