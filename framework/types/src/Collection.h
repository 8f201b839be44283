// The system's ordered list of objects, with change events, and its factory.
#pragma once

#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IPlugin.h>

#include <vector>

namespace qvl {

class Collection : public ICollection2, public ISerializable, public ObjectImpl {
public:
    Collection() = default;
    ~Collection();

    QVL_IMPLEMENT_OBJECT(Collection)
    int QueryInterface(const char* id, void** out) override;

    int GetItem(int index, IObject** out) override;
    int GetCount() override { return static_cast<int>(m_items.size()); }
    int Add(IObject* item) override { return InsertAt(GetCount(), item); }
    int RemoveLast() override;
    int InsertAt(int index, IObject* item) override;
    int RemoveAt(int index) override;
    int GetNotificationsEnabled(bool* out) override;
    int SetNotificationsEnabled(bool enabled) override;
    int InsertBefore(IObject* item, IObject* before) override;
    QVL_IMPLEMENT_EVENT(ICollection2, SubscribeItemAdded, "ItemAdded")
    int Remove(IObject* item) override;
    QVL_IMPLEMENT_EVENT(ICollection2, SubscribeItemRemoved, "ItemRemoved")
    int Move(int from, int to) override;
    int MoveItem(IObject* item, int to) override;
    int MoveItemBefore(IObject* item, IObject* before) override;
    QVL_IMPLEMENT_EVENT(ICollection2, SubscribeItemMoved, "ItemMoved")
    int IndexOf(IObject* item, int* out) override;
    int Clear() override;
    int NotifyItemUpdated(IObject* item) override;
    int Contains(IObject* item, bool* out) override;
    QVL_IMPLEMENT_EVENT(ICollection2, SubscribeUpdated, "Updated")

    int GetFormatId(IString** out) override;
    int Serialize(ISerializer* serializer) override;

    virtual void FireItemAdded(IObject* item);
    virtual void FireItemRemoved(IObject* item);
    virtual void FireItemMoved(IObject* item);
    virtual void FireUpdated(IObject* item);

    static constexpr const char* kFormatId = "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0";
    // The positions of null items, written apart from "Values".
    static constexpr const char* kNullPositions = "NullPositions";

private:
    void Raise(const char* event, IObject* item);

    std::vector<IObject*> m_items;
    bool m_notifications = true;
};

class CollectionFactory : public ICollectionFactory,
                          public IQVLPlugin,
                          public IDeserializable,
                          public Singleton<CollectionFactory, ICollectionFactory>,
                          public ObjectImpl,
                          public QVLPluginImpl {
public:
    QVL_IMPLEMENT_OBJECT(CollectionFactory)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override;

    int CreateCollection(ICollection** out) override;
    int GetFormatId(IString** out) override;
    int Deserialize(IDeserializer* source, IObject** out) override;
};

}  // namespace qvl
