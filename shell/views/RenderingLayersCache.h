// The last rendering of every layer and overlay of one view, each with the
// frame codes of the passes it was rendered for. The cache stores and
// matches only; the render core decides when the view geometry changed.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>

#include <QMutex>

#include <vector>

class CRenderingLayersCache : public qvl::IObjectBase, public qvl::ObjectImpl {
public:
    using Key = std::vector<int>;

    QVL_IMPLEMENT_REFCOUNT(CRenderingLayersCache)
    int QueryInterface(const char*, void**) override { return qvl::STATUS_NO_INTERFACE; }

    // The stored data with a reference added, or null.
    qvl::Ref<qvl::IObject> GetLayerData(qvl::IObject* layer, const Key& key);
    qvl::Ref<qvl::IObject> GetOverlayData(qvl::IObject* overlay, const Key& key);
    int SetLayerData(qvl::IObject* layer, qvl::IObject* data, Key key);
    int SetOverlayData(qvl::IObject* overlay, qvl::IObject* data, Key key);
    int RemoveLayerData(qvl::IObject* layer);
    int RemoveOverlayData(qvl::IObject* overlay);
    int Clear();

    // Lookups that found data, and lookups that did not, since construction.
    unsigned Hits() const { return m_hits; }
    unsigned Misses() const { return m_misses; }
    size_t LayerEntryCount();

private:
    struct SRenderingData {
        qvl::WeakRef<qvl::IObject> target;
        qvl::Ref<qvl::IObject> data;
        Key key;
    };
    using List = std::vector<SRenderingData>;

    qvl::Ref<qvl::IObject> Find(List& list, qvl::IObject* target, const Key& key);
    int Store(List& list, qvl::IObject* target, qvl::IObject* data, Key key);

    List m_layers;
    List m_overlays;
    QMutex m_mutex;
    unsigned m_hits = 0;
    unsigned m_misses = 0;
};
