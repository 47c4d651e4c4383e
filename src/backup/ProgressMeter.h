#pragma once

#include "backup/BackupStore.h"

// Counts bytes against a total for a BackupProgress and remembers a cancel.
class ProgressMeter {
public:
    ProgressMeter(const BackupProgress &progress, qint64 total) : m_progress(progress), m_total(total) {}

    // False once the user has cancelled.
    bool advance(qint64 bytes)
    {
        m_done += bytes;
        if (!m_cancelled && m_progress && !m_progress(m_done, m_total))
            m_cancelled = true;
        return !m_cancelled;
    }
    bool cancelled() const { return m_cancelled; }

private:
    const BackupProgress &m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    bool m_cancelled = false;
};
