// A data item that carries a real metadata map, as the image and video
// objects do: answers IMetadataContainer and, unless told not to, IData.
#pragma once

#include <SimpleMap.h>

#include <qvl/ObjectImpl.h>
#include <vk/IData.h>
#include <vk/IMetadataContainer.h>

#include <string>
#include <utility>
#include <vector>

namespace metatest {

class CMetadataItem : public vk::IMetadataContainer, public qvl::ObjectImpl {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // `data`: whether the item answers IData too.
    CMetadataItem(bool data, const Entries& entries) : m_answersData(data) { Set(entries); }
    QVL_IMPLEMENT_OBJECT(CMetadataItem)
    int QueryInterface(const char* id, void** out) override
    {
        // Stands in for IData by identifier only: the panels ask for it and
        // hold it, but call none of its operations.
        if (m_answersData && std::string(id) == vk::IData::IID()) {
            AddRef();
            *out = static_cast<vk::IMetadataContainer*>(this);
            return 0;
        }
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this),
                                    qvl::QueryPart<vk::IMetadataContainer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IMetadataContainer>(qvl::IObjectBase::IID(), this)});
    }
    int GetMetadata(qvl::ISimpleMap** out) override
    {
        if (out == nullptr)
            return -4;
        *out = qvl::Ref<qvl::ISimpleMap>(m_map.Get()).Detach();
        return 0;
    }
    int NotifyMetadataUpdated() override { return 0; }
    // Only clearing is needed here.
    int SetMetadata(qvl::ISimpleMap* map) override
    {
        if (map != nullptr)
            return -1;
        m_map.Reset();
        return 0;
    }
    void MetadataUpdatedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}

    // A new map object holding the entries.
    void Set(const Entries& entries)
    {
        m_map = qvl::Ref<qvl::SimpleMap>(new qvl::SimpleMap);
        for (const auto& e : entries)
            m_map->SetString(e.first.c_str(), e.second.c_str());
    }
    qvl::Ref<qvl::SimpleMap> m_map;

private:
    bool m_answersData;
};

}  // namespace metatest
