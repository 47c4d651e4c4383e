#pragma once

#include "storage/Thumbnail.h"
#include "storage/ThumbnailCache.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QSet>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Thumbnails for a gallery, made or read off the interface thread so that
// scrolling never waits for a photo. The newest request is served first: the
// cells just scrolled into view come before those asked for earlier, and
// requests for cells scrolled away can be taken back before they start.
// Thumbnails in memory are bounded by their bytes, so memory does not grow
// with the archive. Used from the thread it lives on.
class ThumbnailLoader final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultMemory = qint64(64) << 20;

    explicit ThumbnailLoader(const ThumbnailCache &cache, qint64 memoryBytes = DefaultMemory, int workers = 2,
                             QObject *parent = nullptr);
    // Takes back what has not started and waits for what has.
    ~ThumbnailLoader() override;

    // The photo's thumbnail when it is in memory. Otherwise nothing: the photo
    // is queued ahead of every earlier request and `ready` tells when it arrives.
    std::optional<Thumbnail> thumbnail(const QString &photoPath, ThumbnailSize size);
    // The thumbnail when it is in memory; asks for nothing.
    std::optional<Thumbnail> cached(const QString &photoPath, ThumbnailSize size) const;
    // Takes back a request that has not started (its cell scrolled away).
    void drop(const QString &photoPath, ThumbnailSize size);
    // Takes back every request that has not started.
    void dropAll();
    // While paused no request starts; they wait, in order, until resumed.
    void setPaused(bool paused);

    // Requests queued or being served.
    int pending() const;
    // Bytes of the thumbnails held in memory.
    qint64 memoryUsed() const { return m_memory.totalCost(); }

signals:
    // On the loader's thread, once per request served.
    void ready(const QString &photoPath, ThumbnailSize size, const Thumbnail &thumbnail);

private:
    struct Key {
        QString path;
        ThumbnailSize size = ThumbnailSize::Normal;
        friend bool operator==(const Key &a, const Key &b) { return a.size == b.size && a.path == b.path; }
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.path, int(key.size)); }
    };

    void work();
    void deliver(const Key &key, const Thumbnail &thumbnail);

    const ThumbnailCache m_cache;
    QCache<Key, Thumbnail> m_memory;  // touched on the loader's thread only

    // Shared with the workers, under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<quint64, Key> m_queue;  // by request order: the newest last
    QHash<Key, quint64> m_queued;    // each queued key's place in m_queue
    QSet<Key> m_running;             // started and not yet delivered
    quint64 m_nextOrder = 0;
    bool m_paused = false;
    bool m_stopping = false;

    std::vector<std::thread> m_workers;
};
