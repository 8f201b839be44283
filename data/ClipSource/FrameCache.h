// The frame stacks a video produced lately, by frame index, within a byte
// limit on their pixel rows; least recently used entries go first.
#pragma once

#include <vk/server/IFramePile.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IObject.h>

#include <QReadWriteLock>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <utility>

namespace framecache {

class FrameCache final : public qvl::IObjectBase {
public:
    // A miss, or nothing to store.
    static constexpr int kMiss = static_cast<int>(0x80004005u);

    ~FrameCache() { ClearStore(); }

    int32_t AddRef() override;
    int32_t Release() override;
    int QueryInterfaceAlias(const char* id, void** out) override { return QueryInterface(id, out); }
    int QueryInterface(const char* id, void** out) override;
    bool IsUnique() override { return m_refs.load() == 1; }
    int32_t GetRefCount() override { return m_refs.load(); }

    int Get(unsigned index, vk::server::IConstFramePile** out);
    int Put(unsigned index, vk::server::IConstFramePile* stack);
    int Clear();
    void SetLimit(unsigned bytes);
    uint64_t GetCount();
    int64_t GetUsagePercent();
    uint32_t GetUsedBytes();

    static uint32_t StackByteSize(vk::server::IConstFramePile* stack);

private:
    using Entry = std::pair<unsigned, qvl::Ref<vk::server::IConstFramePile>>;
    void Erase(unsigned index);
    void ClearStore();

    std::atomic<int> m_refs{0};
    std::list<Entry> m_entries;  // most recent first
    std::map<unsigned, std::list<Entry>::iterator> m_index;
    uint32_t m_limit = 0;
    uint32_t m_usedBytes = 0;
    QReadWriteLock m_lock;
};

}  // namespace framecache
