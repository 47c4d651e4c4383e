/*
 * Answers thumbnail requests from a byte-bounded memory cache and has worker threads make what it
 * lacks. A request enters an ordered map; a worker takes the newest, marks its key as running,
 * makes the thumbnail without holding the lock and posts the result to the loader's thread, where
 * deliver stores it and emits ready. The queue, running set and flags are shared under m_lock,
 * while m_memory needs no lock because one thread alone touches it.
 */
#include "storage/ThumbnailLoader.h"

namespace {
// Placeholders cost little, but something: countless missing photos stay bounded too.
constexpr qint64 PlaceholderCost = 256;
}  // namespace

ThumbnailLoader::ThumbnailLoader(const ThumbnailCache &cache, qint64 memoryBytes, int workers, QObject *parent)
    : QObject(parent), m_cache(cache), m_memory(memoryBytes)
{
    for (int i = 0; i < qMax(1, workers); ++i)
        m_workers.emplace_back([this] { work(); });
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
        m_queue.clear();
        m_queued.clear();
    }
    m_wake.notify_all();
    // The workers use this object's members, so they must end before those are destroyed; waiting
    // lasts as long as the thumbnails in progress.
    for (std::thread &worker : m_workers)
        worker.join();
}

std::optional<Thumbnail> ThumbnailLoader::thumbnail(const QString &photoPath, ThumbnailSize size)
{
    const Key key{photoPath, size};
    if (const Thumbnail *held = m_memory.object(key))
        return *held;
    {
        const std::lock_guard lock(m_lock);
        // No second request is queued for a running key, since its delivery emits ready anyway.
        if (m_running.contains(key))
            return std::nullopt;
        // Asked again, it moves ahead of the others as a new request does.
        if (const auto queued = m_queued.constFind(key); queued != m_queued.cend())
            m_queue.erase(*queued);
        // Asking for A, B, then A again leaves B at 1 and A at 2, so A is served first.
        m_queue.emplace(m_nextOrder, key);
        m_queued.insert(key, m_nextOrder);
        ++m_nextOrder;
    }
    m_wake.notify_one();
    return std::nullopt;
}

std::optional<Thumbnail> ThumbnailLoader::cached(const QString &photoPath, ThumbnailSize size) const
{
    if (const Thumbnail *held = m_memory.object(Key{photoPath, size}))
        return *held;
    return std::nullopt;
}

void ThumbnailLoader::drop(const QString &photoPath, ThumbnailSize size)
{
    const std::lock_guard lock(m_lock);
    if (const auto queued = m_queued.constFind(Key{photoPath, size}); queued != m_queued.cend()) {
        m_queue.erase(*queued);
        m_queued.erase(queued);
    }
}

void ThumbnailLoader::dropAll()
{
    const std::lock_guard lock(m_lock);
    m_queue.clear();
    m_queued.clear();
}

void ThumbnailLoader::setPaused(bool paused)
{
    {
        const std::lock_guard lock(m_lock);
        m_paused = paused;
    }
    m_wake.notify_all();
}

int ThumbnailLoader::pending() const
{
    const std::lock_guard lock(m_lock);
    return int(m_queue.size()) + int(m_running.size());
}

void ThumbnailLoader::work()
{
    for (;;) {
        Key key;
        {
            std::unique_lock lock(m_lock);
            // Stopping is tested apart from pausing, so a paused loader can still be destroyed.
            m_wake.wait(lock, [this] { return m_stopping || (!m_paused && !m_queue.empty()); });
            if (m_stopping)
                return;
            const auto newest = std::prev(m_queue.end());
            key = newest->second;
            m_queue.erase(newest);
            m_queued.remove(key);
            m_running.insert(key);
        }
        const Thumbnail made = m_cache.thumbnail(key.path, key.size);
        QMetaObject::invokeMethod(
            this, [this, key, made] { deliver(key, made); }, Qt::QueuedConnection);
    }
}

void ThumbnailLoader::deliver(const Key &key, const Thumbnail &thumbnail)
{
    {
        const std::lock_guard lock(m_lock);
        m_running.remove(key);
    }
    const qint64 cost = thumbnail.image.isNull() ? PlaceholderCost : thumbnail.image.sizeInBytes();
    // QCache owns the new object and deletes it at once if its cost exceeds the limit, so ready
    // passes on the parameter, not the cached copy.
    m_memory.insert(key, new Thumbnail(thumbnail), cost);
    emit ready(key.path, key.size, thumbnail);
}
