#include "Collection.h"

#include "String.h"

#include <algorithm>

namespace qvl {

namespace {
constexpr const char* kFile = "src/Collection";
constexpr const char* kFactoryFile = "qvl/src/coretypes/src/Collection";
}  // namespace

Collection::~Collection()
{
    for (IObject* item : m_items)
        if (item != nullptr)
            item->Release();
}

int Collection::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ICollection2>(ICollection2::IID(), this), QueryPart<ICollection2>(ICollection::IID(), this),
         QueryPart<ICollection2>(IObject::IID(), this), QueryPart<ICollection2>(IObjectBase::IID(), this),
         QueryPart<ISerializable>(ISerializable::IID(), this)});
}

int Collection::GetItem(int index, IObject** out)
{
    QVL_RETURN_FAIL_IF_AT(static_cast<uint32_t>(index) >= m_items.size(), kFile, 68);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = m_items[static_cast<uint32_t>(index)];
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int Collection::RemoveLast()
{
    QVL_RETURN_FAIL_IF_AT(m_items.empty(), kFile, 118);
    return RemoveAt(GetCount() - 1);
}

int Collection::InsertAt(int index, IObject* item)
{
    size_t position = std::min<size_t>(static_cast<uint32_t>(index), m_items.size());
    try {
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), item);
    } catch (const std::bad_alloc&) {
        return STATUS_FAIL;
    }
    if (item != nullptr)
        item->AddRef();
    if (m_notifications) {
        FireItemAdded(item);
        FireUpdated(item);
    }
    return STATUS_OK;
}

int Collection::RemoveAt(int index)
{
    QVL_CHECK_PRECOND_AT(static_cast<uint32_t>(index) < m_items.size(), kFile, 137);
    // The item stays alive until the receivers have seen its removal.
    Ref<IObject> held = Ref<IObject>::Adopt(m_items[static_cast<uint32_t>(index)]);
    m_items.erase(m_items.begin() + index);
    if (m_notifications) {
        FireItemRemoved(held.Get());
        FireUpdated(held.Get());
    }
    return STATUS_OK;
}

int Collection::GetNotificationsEnabled(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 51);
    *out = m_notifications;
    return STATUS_OK;
}

int Collection::SetNotificationsEnabled(bool enabled)
{
    m_notifications = enabled;
    return STATUS_OK;
}

int Collection::InsertBefore(IObject* item, IObject* before)
{
    int index = -1;
    QVL_FORWARD_FAILURE_AT(IndexOf(before, &index), kFile, 84);
    return InsertAt(index, item);
}

int Collection::Remove(IObject* item)
{
    int index = -1;
    QVL_FORWARD_FAILURE_AT(IndexOf(item, &index), kFile, 128);
    return RemoveAt(index);
}

int Collection::Move(int from, int to)
{
    const uint32_t source = static_cast<uint32_t>(from);
    QVL_CHECK_PRECOND_AT(source < m_items.size(), kFile, 186);
    const size_t target = std::min<size_t>(static_cast<uint32_t>(to), m_items.size());
    if (target == source)
        return STATUS_OK;
    IObject* item = m_items[source];
    Ref<IObject> held(item);
    const size_t final = target > source ? target - 1 : target;
    m_items.erase(m_items.begin() + source);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(final), item);
    if (m_notifications) {
        FireItemMoved(item);
        FireUpdated(item);
    }
    return STATUS_OK;
}

int Collection::MoveItem(IObject* item, int to)
{
    int index = -1;
    QVL_FORWARD_FAILURE_AT(IndexOf(item, &index), kFile, 177);
    return Move(index, to);
}

int Collection::MoveItemBefore(IObject* item, IObject* before)
{
    int target = GetCount();
    if (before != nullptr)
        QVL_FORWARD_FAILURE_AT(IndexOf(before, &target), kFile, 167);
    return MoveItem(item, target);
}

int Collection::IndexOf(IObject* item, int* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr && item != nullptr, kFile, 223);
    *out = -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == item) {
            *out = static_cast<int>(i);
            return STATUS_OK;
        }
    }
    return STATUS_FAIL;
}

int Collection::Clear()
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        QVL_FORWARD_FAILURE_AT(RemoveLast(), kFile, 270);
    return STATUS_OK;
}

int Collection::NotifyItemUpdated(IObject* item)
{
    bool contained = false;
    if (Contains(item, &contained) < 0 || !contained)
        return STATUS_FAIL;
    FireUpdated(item);
    return STATUS_OK;
}

int Collection::Contains(IObject* item, bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 244);
    *out = false;
    if (item == nullptr)
        return STATUS_OK;
    *out = std::find(m_items.begin(), m_items.end(), item) != m_items.end();
    return STATUS_OK;
}

int Collection::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(kFormatId);
    return STATUS_OK;
}

int Collection::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, kFile, 26);
    // An array of objects cannot hold a null item: "Values" holds the other
    // items and the positions of the null ones are written apart, so the
    // list reads back as it was.
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->BeginArray("Values"), kFile, 29);
    bool hasNull = false;
    for (IObject* item : m_items) {
        if (item == nullptr) {
            hasNull = true;
            continue;
        }
        QVL_RETURN_FAIL_IF_FAILED_AT(serializer->WriteObjectElement(item), kFile, 31);
    }
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->EndArray(), kFile, 32);
    if (!hasNull)
        return STATUS_OK;
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->BeginArray(kNullPositions), kFile, 35);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == nullptr)
            QVL_RETURN_FAIL_IF_FAILED_AT(serializer->WriteIntElement(static_cast<int32_t>(i)), kFile, 38);
    }
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->EndArray(), kFile, 40);
    return STATUS_OK;
}

void Collection::Raise(const char* event, IObject* item)
{
    m_events.Fire(ICollection2::IID(), event, static_cast<ICollection2*>(this), item);
}

void Collection::FireItemAdded(IObject* item) { Raise("ItemAdded", item); }
void Collection::FireItemRemoved(IObject* item) { Raise("ItemRemoved", item); }
void Collection::FireItemMoved(IObject* item) { Raise("ItemMoved", item); }
void Collection::FireUpdated(IObject* item) { Raise("Updated", item); }

int CollectionFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ICollectionFactory>(ICollectionFactory::IID(), this),
         QueryPart<ICollectionFactory>(IObject::IID(), this), QueryPart<ICollectionFactory>(IObjectBase::IID(), this),
         QueryPart<IDeserializable>(IDeserializable::IID(), this), QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this),
         QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
}

int CollectionFactory::CreateCollection(ICollection** out)
{
    Ref<ICollection2> created(new Collection);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = created.Detach();
    return STATUS_OK;
}

int CollectionFactory::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(Collection::kFormatId);
    return STATUS_OK;
}

int CollectionFactory::Deserialize(IDeserializer* source, IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, kFactoryFile, 47);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFactoryFile, 48);
    Ref<ICollection2> collection(new Collection);
    int count = 0;
    QVL_RETURN_FAIL_IF_FAILED_AT(source->BeginArray("Values", &count), kFactoryFile, 53);
    for (int i = 0; i < count; ++i) {
        Ref<IObject> element;
        QVL_RETURN_FAIL_IF_FAILED_AT(source->ReadObjectElement(element.OutParam()), kFactoryFile, 58);
        Ref<IObject> object = QueryRef<IObject>(element.Get());
        QVL_RETURN_FAIL_IF_NULL_AT(object, kFactoryFile, 61);
        collection->Add(object.Get());
    }
    source->EndArray();
    // Null items, by their position in the whole list, in rising order; a
    // document without them has none.
    if (source->BeginArray(Collection::kNullPositions, &count) >= 0) {
        for (int i = 0; i < count; ++i) {
            int32_t position = 0;
            QVL_RETURN_FAIL_IF_FAILED_AT(source->ReadIntElement(&position), kFactoryFile, 68);
            QVL_RETURN_FAIL_IF_AT(position < 0 || position > collection->GetCount(), kFactoryFile, 69);
            collection->InsertAt(position, nullptr);
        }
        source->EndArray();
    }
    *out = collection.Detach();
    return STATUS_OK;
}

}  // namespace qvl
