/*
 * Passes frames between threads through a single slot under a mutex, where a new frame replaces
 * one not yet taken.
 */
#include "media/Camera.h"

#include <QMutexLocker>

QImage Camera::takeFrame()
{
    QMutexLocker lock(&m_mutex);
    m_waiting = false;
    return m_frame;
}

void Camera::publishFrame(const QImage &frame)
{
    if (frame.isNull())
        return;
    bool notify = false;
    {
        QMutexLocker lock(&m_mutex);
        m_frame = frame;
        notify = !m_waiting;
        m_waiting = true;
    }
    // Emitted with the mutex released, so a directly connected slot can call takeFrame() without
    // deadlock.
    if (notify)
        emit frameReady();
}
