/*
 * Finds and stores cached polygons through nested maps, frame first, then view, then contour. A
 * lookup that misses at some level returns a null Ref and creates nothing; on the way in, the
 * levels above an entry are made as needed. The maps hold counted references, so an entry keeps
 * its contour and polygon alive until it is replaced or dropped.
 */
#include "ContoursDataCache.h"

using namespace qvl;

namespace {

template <class T>
int QueryObjectBaseOnly(T* self, const char* id, void** out)
{
    return QueryFromTable(id, out, {QueryPart<IObjectBase>(IObjectBase::IID(), self)});
}

}  // namespace

int CContourCachedData::QueryInterface(const char* id, void** out) { return QueryObjectBaseOnly(this, id, out); }

int CContourContainerCachedData::QueryInterface(const char* id, void** out)
{
    return QueryObjectBaseOnly(this, id, out);
}

Ref<CContourCachedData> CContourContainerCachedData::GetContourData(vk::I2dContour* contour) const
{
    auto found = m_entries.find(contour);
    return found == m_entries.end() ? Ref<CContourCachedData>() : found->second.data;
}

int CContourContainerCachedData::SetContourData(vk::I2dContour* contour, CContourCachedData* data)
{
    QVL_CHECK_PRECOND(contour != nullptr && data != nullptr);
    // The key is a bare pointer; the reference in the entry keeps that contour alive, so its
    // address cannot come to stand for another contour while the entry exists.
    m_entries[contour] = Entry{Ref<vk::I2dContour>(contour), Ref<CContourCachedData>(data)};
    return STATUS_OK;
}

int CContourContainerCachedData::RetainContours(vk::I2dContourContainer* container)
{
    QVL_RETURN_EPOINTER_IF_NULL(container);
    const int count = container->GetCount();
    Entries kept;
    // Matches with SameObject instead of a key lookup, at a cost of entries times contours. An
    // empty container leaves nothing, so the cache is cleared.
    for (const auto& entry : m_entries) {
        for (int i = 0; i < count; ++i) {
            if (SameObject(container->GetContour(i).Get(), entry.first)) {
                kept.insert(entry);
                break;
            }
        }
    }
    m_entries.swap(kept);
    return STATUS_OK;
}

int CContoursDataCache::QueryInterface(const char* id, void** out) { return QueryObjectBaseOnly(this, id, out); }

Ref<CContourContainerCachedData> CContoursDataCache::GetContainerData(int frame, int view) const
{
    auto views = m_frames.find(frame);
    if (views == m_frames.end())
        return Ref<CContourContainerCachedData>();
    auto found = views->second.find(view);
    return found == views->second.end() ? Ref<CContourContainerCachedData>() : found->second;
}

Ref<CContourCachedData> CContoursDataCache::GetContourData(int frame, int view, vk::I2dContour* contour) const
{
    Ref<CContourContainerCachedData> container = GetContainerData(frame, view);
    return container ? container->GetContourData(contour) : Ref<CContourCachedData>();
}

int CContoursDataCache::SetContainerData(int frame, int view, CContourContainerCachedData* data)
{
    // Creates the frame's map when missing. A null stored here reads back like a missing entry.
    m_frames[frame][view] = data;
    return STATUS_OK;
}

int CContoursDataCache::SetContourData(int frame, int view, vk::I2dContour* contour, CContourCachedData* data)
{
    Ref<CContourContainerCachedData> container = GetContainerData(frame, view);
    if (!container) {
        container = new CContourContainerCachedData();
        QVL_FORWARD_FAILURE(SetContainerData(frame, view, container.Get()));
    }
    return container->SetContourData(contour, data);
}
