#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

// A thread of a window's own for its long work: one job at a time runs there
// while the window goes on drawing and answering, and the window takes up
// what the job left on its own thread once the job is over.
class WorkerThread final : public QObject {
    Q_OBJECT
public:
    explicit WorkerThread(QObject *owner);
    // Asks the job to stop and waits for it: a job never outlives its window.
    ~WorkerThread() override;

    // Runs `job` on the thread, then `done` on the owner's thread, given what
    // the job threw, if anything. One job at a time: the caller waits for
    // `done` before the next.
    void run(std::function<void()> job, std::function<void(std::exception_ptr)> done);

    // For the job to heed: set by the window, cleared by run().
    void askStop() { m_stop = true; }
    bool stopAsked() const { return m_stop; }
    // How far the job got, told by the job and read by the window's progress bar.
    void setProgress(qint64 done, qint64 total)
    {
        m_total = total;
        m_done = done;
    }
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }

private:
    QThread m_thread;
    QObject *m_inThread;
    std::atomic_bool m_stop = false;
    std::atomic<qint64> m_done = 0;
    std::atomic<qint64> m_total = 0;
};
