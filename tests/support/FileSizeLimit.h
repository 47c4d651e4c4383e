#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

// A disk with only `bytes` of room, for the scope: no file this process writes
// may grow past that size. A write beyond it fails with EFBIG (its signal is
// ignored meanwhile), as a write fails with ENOSPC on a full disk; the kernel
// enforces it for root too. The soft limit alone is lowered, so it comes back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(bytes);
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};
