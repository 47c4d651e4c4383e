/*
 * Hands a job to a helper object that lives in the worker thread, then posts its outcome, together
 * with any exception it threw, back to the thread of the WorkerThread object.
 */
#include "collection/WorkerThread.h"

WorkerThread::WorkerThread(QObject *owner) : QObject(owner), m_inThread(new QObject)
{
    m_inThread->moveToThread(&m_thread);
    m_thread.start();
}

WorkerThread::~WorkerThread()
{
    m_stop = true;
    m_thread.quit();
    m_thread.wait();
    // Its thread is over: nothing else touches it.
    delete m_inThread;
}

void WorkerThread::run(std::function<void()> job, std::function<void(std::exception_ptr)> done)
{
    // Cleared before the job is queued, so that neither an earlier stop request nor old counts
    // reach the new job.
    m_stop = false;
    m_done = 0;
    m_total = 0;
    QMetaObject::invokeMethod(
        m_inThread,
        [this, job = std::move(job), done = std::move(done)] {
            std::exception_ptr failure;
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            // Dropped should the window be gone meanwhile.
            QMetaObject::invokeMethod(
                this, [done, failure] { done(failure); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
