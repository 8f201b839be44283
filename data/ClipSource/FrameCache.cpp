#include "FrameCache.h"

#include <qvl/Result.h>

#include <cstring>

namespace framecache {

int32_t FrameCache::AddRef() { return ++m_refs; }

int32_t FrameCache::Release()
{
    const int left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

int FrameCache::QueryInterface(const char* id, void** out)
{
    if (out == nullptr || id == nullptr)
        return qvl::STATUS_NO_INTERFACE;
    if (std::strcmp(id, qvl::IObjectBase::IID()) != 0) {
        *out = nullptr;
        return qvl::STATUS_NO_INTERFACE;
    }
    AddRef();
    *out = static_cast<qvl::IObjectBase*>(this);
    return 0;
}

uint32_t FrameCache::StackByteSize(vk::server::IConstFramePile* stack)
{
    uint32_t total = 0;
    for (int i = 0; stack != nullptr && i < stack->GetCount(); ++i) {
        qvl::Ref<qvl::IConstImage> image;
        if (stack->GetConstImage(i, image.OutParam()) >= 0 && image)
            total += static_cast<uint32_t>(image->GetHeight()) * static_cast<uint32_t>(image->GetStride());
    }
    return total;
}

int FrameCache::Get(unsigned index, vk::server::IConstFramePile** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    QWriteLocker guard(&m_lock);
    auto found = m_index.find(index);
    if (found == m_index.end()) {
        *out = nullptr;
        return kMiss;
    }
    if (found->second != m_entries.begin())
        m_entries.splice(m_entries.begin(), m_entries, found->second);
    qvl::Ref<vk::server::IConstFramePile> stack = found->second->second;
    *out = stack.Detach();
    return 0;
}

int FrameCache::Put(unsigned index, vk::server::IConstFramePile* stack)
{
    if (stack == nullptr)
        return kMiss;
    QWriteLocker guard(&m_lock);
    if (m_index.count(index) != 0)
        Erase(index);
    m_entries.emplace_front(index, qvl::Ref<vk::server::IConstFramePile>(stack));
    m_index[index] = m_entries.begin();
    m_usedBytes += StackByteSize(stack);
    while (m_usedBytes > m_limit && !m_entries.empty())
        Erase(m_entries.back().first);
    return 0;
}

void FrameCache::Erase(unsigned index)
{
    auto found = m_index.find(index);
    if (found == m_index.end())
        return;
    m_usedBytes -= StackByteSize(found->second->second.Get());
    m_entries.erase(found->second);
    m_index.erase(found);
}

void FrameCache::ClearStore()
{
    m_entries.clear();
    m_index.clear();
    m_usedBytes = 0;
}

int FrameCache::Clear()
{
    QWriteLocker guard(&m_lock);
    ClearStore();
    return 0;
}

void FrameCache::SetLimit(unsigned bytes)
{
    QWriteLocker guard(&m_lock);
    m_limit = bytes;
    while (m_usedBytes > m_limit && !m_entries.empty())
        Erase(m_entries.back().first);
}

uint64_t FrameCache::GetCount()
{
    QReadLocker guard(&m_lock);
    return m_entries.size();
}

int64_t FrameCache::GetUsagePercent()
{
    QReadLocker guard(&m_lock);
    if (m_limit == 0)
        return m_usedBytes == 0 ? 0 : 100;
    return static_cast<int64_t>(m_usedBytes * 100.0 / m_limit);
}

uint32_t FrameCache::GetUsedBytes()
{
    QReadLocker guard(&m_lock);
    return m_usedBytes;
}

}  // namespace framecache
