// The 2D markup as a data item: contour containers filed under a frame and a
// view, with name, file name, metadata, user data and the modified flag.
#pragma once

#include <qvl/helpers/UserDataContainer.h>
#include <qvl/interfaces/IConnection.h>
#include <qvl/interfaces/IModifiable.h>
#include <vk/IContour2dData.h>
#include <vk/IMetadataContainer.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Each interface is a separate base, and the user data methods come from UserDataContainerImpl
// through the macro below.
class COutlineData : public vk::IContour2dData,
                     public qvl::IModifiable,
                     public qvl::ISerializable,
                     public qvl::IUserDataContainer,
                     public vk::IMetadataContainer,
                     public qvl::UserDataContainerImpl,
                     public qvl::ObjectImpl {
public:
    using Key = std::pair<int32_t, int32_t>;  // frame, view
    using Containers = std::map<Key, qvl::Ref<vk::I2dContourContainer>>;

    COutlineData();
    ~COutlineData();

    QVL_IMPLEMENT_OBJECT(COutlineData)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    int GetName(qvl::IString** out) override;
    int SetName(const char* name) override;
    int GetType(qvl::IString** out) override;
    // Gives null with success: there is no controller to hand out.
    int GetController(qvl::IObject** out) override;
    int HasFileName(bool* out) override;
    int GetFileName(qvl::IString** out) override;
    int SetFileName(const char* path) override;
    int IsMultiFile(bool* out) override;
    int GetFileNames(qvl::ICollection** out) override;

    // A null container removes the entry at this key.
    int SetContainer(int frame, int view, vk::I2dContourContainer* container) override;
    int GetContainer(int frame, int view, vk::I2dContourContainer** out) override;
    int CreateIterator(vk::I2dContourContainerIterator** out) override;
    QVL_IMPLEMENT_EVENT(vk::IContour2dData, ContourContainerAddedEvent, "ContourContainerAdded")
    QVL_IMPLEMENT_EVENT(vk::IContour2dData, ContourContainerDeletedEvent, "ContourContainerDeleted")
    QVL_IMPLEMENT_EVENT(vk::IContour2dData, ContourContainerUpdatedEvent, "ContourContainerUpdated")

    int SetModified(bool modified) override;
    int IsModified(bool* out) override;
    QVL_IMPLEMENT_EVENT(qvl::IModifiable, Modified, "Modified")

    int GetMetadata(qvl::ISimpleMap** out) override;
    int NotifyMetadataUpdated() override;
    int SetMetadata(qvl::ISimpleMap* map) override;
    QVL_IMPLEMENT_EVENT(vk::IMetadataContainer, MetadataUpdatedEvent, "MetadataUpdated")

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;
    // Not part of an interface: COutlineDataFactory::Deserialize calls it on a new item.
    int Deserialize(qvl::IDeserializer* source);

    // A view of the live map, which later calls of SetContainer change.
    const Containers& GetContainers() const { return m_containers; }

protected:
    // The Fire methods are virtual, so a derived class can act on an event or hold it back.
    virtual void FireContourContainerAdded(vk::I2dContourContainer* container);
    virtual void FireContourContainerDeleted(vk::I2dContourContainer* container);
    virtual void FireContourContainerUpdated(vk::I2dContourContainer* container);
    virtual void FireModified(qvl::IObject* argument);
    virtual void FireMetadataUpdated(qvl::IObject* argument);

private:
    // One map entry under observation. Holding the container keeps it alive until its connections
    // have been cut, even when the map has already let it go.
    struct Watch {
        qvl::Ref<vk::I2dContourContainer> container;
        std::vector<qvl::Ref<qvl::IConnection>> connections;
    };
    // Must follow every change to m_containers, or new containers go unheard and removed ones
    // still count as edits.
    void RebuildWatches();
    void DropWatches();
    void OnContainerChanged(qvl::NotifyData& data);
    // Called by Deserialize between the frames and the metadata, for format 1.1 only.
    int ReadUserData(qvl::IDeserializer* source);
    static qvl::Ref<qvl::ISimpleMap> NewMetadata();

    std::string m_name;
    // Set by SetFileName and never cleared, so an empty m_fileName alone does not tell whether a
    // name was given.
    bool m_hasFileName = false;
    std::string m_fileName;
    // Ordered by frame, then by view: (1, 5) comes before (2, 0). Iteration and the written format
    // follow this order.
    Containers m_containers;
    qvl::Ref<qvl::ISimpleMap> m_metadata;
    bool m_modified = false;
    // While true, neither a rebuild nor a contour event sets the modified flag.
    bool m_loading = false;
    // In step with m_containers after each rebuild, one watch per entry.
    std::vector<Watch> m_watches;
};

// Walks the containers of one markup in key order; the caller keeps the
// markup alive meanwhile.
class C2dContourContainerIterator : public vk::I2dContourContainerIterator {
public:
    // Stands on the first entry at once, or at the end for an empty map, so a loop tests IsEnd
    // before it reads.
    explicit C2dContourContainerIterator(const COutlineData::Containers* containers)
        : m_containers(containers), m_current(containers->begin())
    {
    }
    QVL_IMPLEMENT_REFCOUNT(C2dContourContainerIterator)
    int QueryInterface(const char* id, void** out) override;
    int GetKey(int* frame, int* view) override;
    int GetContainer(vk::I2dContourContainer** out) override;
    int Next() override;
    int IsEnd(bool* out) override;

private:
    const COutlineData::Containers* m_containers;
    // Adding entries leaves this position valid, as std::map guarantees; removing the entry it
    // stands on does not.
    COutlineData::Containers::const_iterator m_current;
};
