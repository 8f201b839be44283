/*
 * Keeps one rendering per layer and per overlay in two separate lists that share one mutex and one
 * pair of hit counters. The public methods pick a list and hand over to Find or Store. Targets are
 * held weakly and renderings strongly, so an entry does not keep its layer alive.
 */
#include "RenderingLayersCache.h"

#include <QMutexLocker>

qvl::Ref<qvl::IObject> CRenderingLayersCache::GetLayerData(qvl::IObject* layer, const Key& key)
{
    return Find(m_layers, layer, key);
}

qvl::Ref<qvl::IObject> CRenderingLayersCache::GetOverlayData(qvl::IObject* overlay, const Key& key)
{
    return Find(m_overlays, overlay, key);
}

int CRenderingLayersCache::SetLayerData(qvl::IObject* layer, qvl::IObject* data, Key key)
{
    return Store(m_layers, layer, data, std::move(key));
}

int CRenderingLayersCache::SetOverlayData(qvl::IObject* overlay, qvl::IObject* data, Key key)
{
    return Store(m_overlays, overlay, data, std::move(key));
}

// Removal stores null data under an empty key; the entry itself stays in the list and still
// counts.
int CRenderingLayersCache::RemoveLayerData(qvl::IObject* layer) { return SetLayerData(layer, nullptr, Key()); }

int CRenderingLayersCache::RemoveOverlayData(qvl::IObject* overlay) { return SetOverlayData(overlay, nullptr, Key()); }

int CRenderingLayersCache::Clear()
{
    // The entries are swapped out under the lock and released after it, because a destructor that
    // came back into the cache would block on the non-recursive mutex.
    List layers;
    List overlays;
    {
        QMutexLocker guard(&m_mutex);
        layers.swap(m_layers);
        overlays.swap(m_overlays);
    }
    return qvl::STATUS_OK;
}

size_t CRenderingLayersCache::LayerEntryCount()
{
    QMutexLocker guard(&m_mutex);
    return m_layers.size();
}

qvl::Ref<qvl::IObject> CRenderingLayersCache::Find(List& list, qvl::IObject* target, const Key& key)
{
    if (target == nullptr)
        return qvl::Ref<qvl::IObject>();
    QMutexLocker guard(&m_mutex);
    for (size_t i = 0; i < list.size();) {
        qvl::Ref<qvl::IObject> alive = list[i].target.Lock();
        if (!alive) {
            // Entries of destroyed targets go as soon as a lookup passes them.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // The next entry has moved into index i, so i must not advance.
            continue;
        }
        if (alive.Get() == target && list[i].key == key) {
            qvl::Ref<qvl::IObject> data = list[i].data;
            // A removed entry can still match an empty key; its null data counts as a miss.
            ++(data ? m_hits : m_misses);
            return data;
        }
        ++i;
    }
    ++m_misses;
    return qvl::Ref<qvl::IObject>();
}

int CRenderingLayersCache::Store(List& list, qvl::IObject* target, qvl::IObject* data, Key key)
{
    QVL_RETURN_EPOINTER_IF_NULL(target);
    // Declared before the guard, so the replaced rendering is released only after the mutex is
    // unlocked.
    qvl::Ref<qvl::IObject> previous;
    QMutexLocker guard(&m_mutex);
    for (SRenderingData& entry : list) {
        if (entry.target.Get() == target) {
            previous = entry.data;
            entry.data = data;
            entry.key = std::move(key);
            guard.unlock();
            return qvl::STATUS_OK;
        }
    }
    list.push_back(SRenderingData{qvl::WeakRef<qvl::IObject>(target), qvl::Ref<qvl::IObject>(data), std::move(key)});
    return qvl::STATUS_OK;
}
