/*
 * Files contour containers under a frame and a view and presents them as one item that tells its
 * subscribers about changes. SetContainer updates the map, fires the matching event and then
 * rebuilds the watches, the connections through which the contour events of the containers come
 * back and set the modified flag. Serialize and Deserialize are a pair: the flat arrays written by
 * one must match the loops of the other, element for element. Strings, variants and metadata maps
 * are made through the imports of COutlineDataFactory.
 */
#include "OutlineData.h"

#include "OutlineDataFactory.h"

#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/IVariant.h>

#include <cstring>
#include <vector>

using namespace qvl;

namespace {

Ref<IStringFactory> Strings() { return COutlineDataFactory::GetImport<IStringFactory>("StringFactory"); }

int NewString(const std::string& text, IString** out)
{
    Ref<IStringFactory> strings = Strings();
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(text.c_str(), out);
}

// A connection that fails is reported and left out; the others stay.
bool Connected(int result)
{
    QVL_RETURN_FALSE_IF_FAILED(result);
    return true;
}

// Stands in for a user-data value that cannot write itself: it is written as
// an empty object, which reads back as no value, so that the keys and values
// of the user-data array stay paired.
class CEmptyValue : public IObject, public ISerializable, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEmptyValue)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<ISerializable>(ISerializable::IID(), this),
                               QueryPart<IObject>(IObject::IID(), this), QueryPart<IObject>(IObjectBase::IID(), this)});
    }
    // Written without a format identifier, so none is ever asked for.
    int GetFormatId(IString**) override { return STATUS_FAIL; }
    // Nothing is written, so CFormatProbe finds no "serid" in the value when it is read back.
    int Serialize(ISerializer*) override { return STATUS_OK; }
};

// Reads a user-data value only as far as its format identifier: the value
// it hands out is the identifier, or nothing for a value written without one
// (the empty object above).
class CFormatProbe : public IDeserializable, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFormatProbe)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<IDeserializable>(IDeserializable::IID(), this), QueryPart<IDeserializable>(IObject::IID(), this),
             QueryPart<IDeserializable>(IObjectBase::IID(), this)});
    }
    int GetFormatId(IString**) override { return STATUS_FAIL; }
    int Deserialize(IDeserializer* source, IObject** out) override
    {
        *out = nullptr;
        Ref<IString> format;
        // A missing identifier is no error here: the value handed out simply stays null.
        if (source->ReadString("serid", format.OutParam()) >= 0 && format)
            *out = format.Detach();
        // Success in both cases, so that ReadUserData can go on to the next pair; the answer lies
        // in whether a value came back.
        return STATUS_OK;
    }
};

}  // namespace

// The map comes from the "SimpleMap" import of the factory, so that import has to be set before
// the item is constructed.
COutlineData::COutlineData() : m_metadata(NewMetadata()) {}

// The connections call back into this object, so they are cut before its members go.
COutlineData::~COutlineData() { DropWatches(); }

Ref<ISimpleMap> COutlineData::NewMetadata()
{
    Ref<IFactory> maps = COutlineDataFactory::GetImport<IFactory>("SimpleMap");
    Ref<IObject> map;
    if (maps)
        maps->CreateObject(map.OutParam());
    return QueryRef<ISimpleMap>(map.Get());
}

int COutlineData::QueryInterface(const char* id, void** out)
{
    // Several bases could answer for the common interfaces. Each request for IObject or
    // IObjectBase is answered with the IContour2dData face, so the pointer is the same whichever
    // face was asked, and pointers can be compared for identity.
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IContour2dData>(vk::IContour2dData::IID(), this),
         QueryPart<vk::IContour2dData>(vk::IFileData1::IID(), this),
         QueryPart<vk::IContour2dData>(vk::IFileData::IID(), this),
         QueryPart<vk::IContour2dData>(vk::IData::IID(), this), QueryPart<IModifiable>(IModifiable::IID(), this),
         QueryPart<ISerializable>(ISerializable::IID(), this),
         QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this),
         QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this),
         QueryPart<vk::IContour2dData>(IObject::IID(), this), QueryPart<vk::IContour2dData>(IObjectBase::IID(), this)});
}

int COutlineData::GetName(IString** out) { return NewString(m_name, out); }

int COutlineData::SetName(const char* name)
{
    QVL_RETURN_EPOINTER_IF_NULL(name);
    m_name = name;
    return STATUS_OK;
}

int COutlineData::GetType(IString** out) { return NewString("2D Contours", out); }

int COutlineData::GetController(IObject** out)
{
    // The contours follow the frames of the video they lie on; the item
    // itself plays nothing.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    return STATUS_OK;
}

int COutlineData::HasFileName(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_hasFileName;
    return STATUS_OK;
}

int COutlineData::GetFileName(IString** out) { return NewString(m_fileName, out); }

int COutlineData::SetFileName(const char* path)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    m_fileName = path;
    // Kept apart from the text: an empty path also counts as a file name once it has been set.
    m_hasFileName = true;
    return STATUS_OK;
}

int COutlineData::IsMultiFile(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    return STATUS_OK;
}

// Succeeds with a null collection, so a caller has to test the pointer and not only the status.
int COutlineData::GetFileNames(ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = nullptr;
    return STATUS_OK;
}

// The sender is passed as the face whose interface id the event is fired under; the other Fire
// methods keep the same pairing.
void COutlineData::FireContourContainerAdded(vk::I2dContourContainer* container)
{
    m_events.Fire(vk::IContour2dData::IID(), "ContourContainerAdded", static_cast<vk::IContour2dData*>(this),
                  container);
}

// Called when the entry has already left the map: a handler that looks up the key finds it absent
// and has the container only as the argument.
void COutlineData::FireContourContainerDeleted(vk::I2dContourContainer* container)
{
    m_events.Fire(vk::IContour2dData::IID(), "ContourContainerDeleted", static_cast<vk::IContour2dData*>(this),
                  container);
}

void COutlineData::FireContourContainerUpdated(vk::I2dContourContainer* container)
{
    m_events.Fire(vk::IContour2dData::IID(), "ContourContainerUpdated", static_cast<vk::IContour2dData*>(this),
                  container);
}

void COutlineData::FireModified(IObject* argument)
{
    m_events.Fire(IModifiable::IID(), "Modified", static_cast<IModifiable*>(this), argument);
}

void COutlineData::FireMetadataUpdated(IObject* argument)
{
    m_events.Fire(vk::IMetadataContainer::IID(), "MetadataUpdated", static_cast<vk::IMetadataContainer*>(this),
                  argument);
}

// The old entry and the new pointer choose the case: entry and null removes, entry and container
// replaces, no entry and container adds. Null for a key that is not there changes nothing, fires
// nothing and still succeeds.
int COutlineData::SetContainer(int frame, int view, vk::I2dContourContainer* container)
{
    const Key key(frame, view);
    auto found = m_containers.find(key);
    if (found != m_containers.end() && container == nullptr) {
        // Keeps the container alive for the event, since erasing the entry drops the reference the
        // map held.
        Ref<vk::I2dContourContainer> old = found->second;
        m_containers.erase(found);
        FireContourContainerDeleted(old.Get());
        RebuildWatches();
    } else if (found != m_containers.end()) {
        // The old and new containers are not compared, so setting the same one again also fires
        // the update event and marks the markup modified.
        found->second = container;
        FireContourContainerUpdated(container);
        RebuildWatches();
    } else if (container != nullptr) {
        m_containers.emplace(key, container);
        FireContourContainerAdded(container);
        // Comes after the event in all three cases, so subscribers hear of the container before a
        // "Modified" event that the rebuild may fire.
        RebuildWatches();
    }
    return STATUS_OK;
}

int COutlineData::GetContainer(int frame, int view, vk::I2dContourContainer** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    auto found = m_containers.find(Key(frame, view));
    if (found == m_containers.end()) {
        *out = nullptr;
        // An absent key has its own status and a null container, and the map gains no entry from
        // the lookup.
        return STATUS_KEY_ABSENT;
    }
    *out = Ref<vk::I2dContourContainer>(found->second).Detach();
    return STATUS_KEY_FOUND;
}

// The iterator points at the live map, not at a copy, and starts on the first entry.
int COutlineData::CreateIterator(vk::I2dContourContainerIterator** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<vk::I2dContourContainerIterator>(new C2dContourContainerIterator(&m_containers)).Detach();
    return STATUS_OK;
}

// Disconnects every connection, then clears the list, which also lets go of the containers the
// watches hold. May be called when there are no watches.
void COutlineData::DropWatches()
{
    for (Watch& watch : m_watches)
        for (Ref<IConnection>& connection : watch.connections)
            connection->Disconnect();
    m_watches.clear();
}

// Makes the watches match the map by starting over: all are dropped, then each entry gets one.
// Besides loading, this runs after each change to the map, which is why it also sets the modified
// flag.
void COutlineData::RebuildWatches()
{
    // Without this, a container that stays in the map would gain three more connections at each
    // rebuild and report one change several times.
    DropWatches();
    using Operation = void (vk::I2dContourContainer::*)(INotifiable3*, uintptr_t, bool);
    const Operation operations[] = {&vk::I2dContourContainer::ContourInsertedEvent,
                                    &vk::I2dContourContainer::ContourRemovedEvent,
                                    &vk::I2dContourContainer::ContourUpdatedEvent};
    for (auto& entry : m_containers) {
        // One watch per key, not per container: a container filed under two keys gets two watches
        // and up to six connections.
        Watch watch{entry.second, {}};
        for (Operation operation : operations) {
            Ref<IConnection> connection;
            const int result =
                Connect<vk::I2dContourContainer>(entry.second.Get(), operation, this, &COutlineData::OnContainerChanged,
                                                 DELIVERY_DIRECT, connection.OutParam());
            if (Connected(result))
                watch.connections.push_back(connection);
        }
        m_watches.push_back(std::move(watch));
    }
    // Loading rebuilds the watches too, but reading stored markup is not an edit.
    if (!m_loading)
        SetModified(true);
}

// Shared by the three contour events of all watched containers. It does not look at which contour
// changed, because the flag covers the whole markup.
void COutlineData::OnContainerChanged(NotifyData&)
{
    if (!m_loading)
        SetModified(true);
}

// Only a change of the flag fires "Modified": ten edits in a row after a save that cleared it give
// one event, not ten.
int COutlineData::SetModified(bool modified)
{
    if (modified == m_modified)
        return STATUS_OK;
    // Stored before the event, so a handler that calls IsModified sees the new state.
    m_modified = modified;
    Ref<IVariantFactory> variants = COutlineDataFactory::GetImport<IVariantFactory>("VariantFactory");
    Ref<IVariant> value;
    // Without the variant factory the event still fires, with a null argument instead of the new
    // flag.
    if (variants)
        variants->CreateBool(modified, value.OutParam());
    FireModified(value.Get());
    return STATUS_OK;
}

int COutlineData::IsModified(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_modified;
    return STATUS_OK;
}

// Hands out the map itself with a reference for the caller, not a copy. Edits made through it are
// not noticed here; NotifyMetadataUpdated tells the subscribers.
int COutlineData::GetMetadata(ISimpleMap** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<ISimpleMap>(m_metadata).Detach();
    return STATUS_OK;
}

int COutlineData::NotifyMetadataUpdated()
{
    FireMetadataUpdated(nullptr);
    return STATUS_OK;
}

// Replaces the map as a whole and refuses null. A map fetched earlier through GetMetadata is no
// longer the one in use.
int COutlineData::SetMetadata(ISimpleMap* map)
{
    QVL_CHECK_PRECOND(map != nullptr);
    m_metadata = map;
    FireMetadataUpdated(nullptr);
    return STATUS_OK;
}

int COutlineData::GetFormatId(IString** out) { return COutlineDataFactory::NewFormatId(vk::outline::kDataFormat, out); }

// Writes "frames", "userdata" and "metadata". The name, the file name and the modified flag are
// not part of the format, so a loaded item does not get them back.
int COutlineData::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL(serializer);
    QVL_FORWARD_FAILURE(serializer->BeginArray("frames"));
    // Three elements per entry, in key order: containers A at (3, 0) and B at (3, 1) give 3, 0, A,
    // 3, 1, B.
    for (auto& entry : m_containers) {
        serializer->WriteIntElement(entry.first.first);
        serializer->WriteIntElement(entry.first.second);
        serializer->WriteObjectElement(entry.second.Get());
    }
    QVL_FORWARD_FAILURE(serializer->EndArray());
    Ref<IUserDataIterator> userData;
    GetUserDataIterator(userData.OutParam());
    QVL_FORWARD_FAILURE(serializer->BeginArray("userdata"));
    for (; userData && !userData->IsEnd(); userData->Next()) {
        Ref<IObject> value;
        userData->GetValue(value.OutParam());
        serializer->WriteStringElement(userData->GetKey());
        // The query is only a test. A value that can serialise is written as an object with its
        // format; the other branch writes bare object data, which is what ReadUserData recognises
        // later.
        if (QueryRef<ISerializable>(value.Get()))
            serializer->WriteObjectElement(value.Get());
        else
            serializer->WriteObjectDataElement(Ref<IObject>(new CEmptyValue).Get());
    }
    QVL_FORWARD_FAILURE(serializer->EndArray());
    QVL_FORWARD_FAILURE(serializer->WriteObject("metadata", m_metadata.Get()));
    return STATUS_OK;
}

// Goes through the array twice. The first pass notes for each pair whether its value has a format,
// the second reads the values, since the two kinds need different read calls.
int COutlineData::ReadUserData(IDeserializer* source)
{
    // The values written without a format (those that could not write
    // themselves) are found first: they read back as no value. Every other
    // value is read whole, and the first one that fails ends the load.
    int count = 0;
    std::vector<bool> formatless;
    QVL_FORWARD_FAILURE(source->BeginArray("userdata", &count));
    Ref<CFormatProbe> probe(new CFormatProbe);
    // The count is in elements, two to a pair. With 5 elements, i takes 0 and 2, and a last key
    // without a value is not read.
    for (int i = 0; i + 1 < count; i += 2) {
        Ref<IString> key;
        Ref<IObject> format;
        QVL_FORWARD_FAILURE(source->ReadStringElement(key.OutParam()));
        QVL_FORWARD_FAILURE(source->ReadObjectDataElement(probe.Get(), format.OutParam()));
        formatless.push_back(!format);
    }
    QVL_FORWARD_FAILURE(source->EndArray());

    // Opened again to start from the first element; the number of pairs now comes from the first
    // pass.
    QVL_FORWARD_FAILURE(source->BeginArray("userdata", &count));
    for (size_t pair = 0; pair < formatless.size(); ++pair) {
        Ref<IString> key;
        QVL_FORWARD_FAILURE(source->ReadStringElement(key.OutParam()));
        Ref<IObject> value;
        // The probe serves here to step over the empty object, so that the next read meets the
        // following key.
        if (formatless[pair])
            QVL_FORWARD_FAILURE(source->ReadObjectDataElement(probe.Get(), value.OutParam()));
        else
            QVL_FORWARD_FAILURE(source->ReadObjectElement(value.OutParam()));
        // A pair without a usable key is no markup of ours.
        QVL_RETURN_FAIL_IF(!key || key->GetString() == nullptr);
        SetUserData(key->GetString(), formatless[pair] ? nullptr : value.Get());
    }
    QVL_FORWARD_FAILURE(source->EndArray());
    return STATUS_OK;
}

// Rebuilds the item from what Serialize wrote. The map is filled directly and not through
// SetContainer, so no container events fire while loading.
int COutlineData::Deserialize(IDeserializer* source)
{
    QVL_RETURN_EPOINTER_IF_NULL(source);
    int count = 0;
    QVL_FORWARD_FAILURE(source->BeginArray("frames", &count));
    m_containers.clear();
    // Three elements make one entry: with a count of 7, i takes 0 and 3, and the seventh element
    // is not read.
    for (int i = 0; i + 2 < count; i += 3) {
        int32_t frame = 0, view = 0;
        Ref<IObject> object;
        QVL_FORWARD_FAILURE(source->ReadIntElement(&frame));
        QVL_FORWARD_FAILURE(source->ReadIntElement(&view));
        QVL_FORWARD_FAILURE(source->ReadObjectElement(object.OutParam()));
        Ref<vk::I2dContourContainer> container = QueryRef<vk::I2dContourContainer>(object.Get());
        // An element that is not a contour container ends the load with an error.
        QVL_RETURN_EPOINTER_IF_NULL(container);
        // If a key occurs twice, the later container replaces the earlier one.
        m_containers[Key(frame, view)] = container;
    }
    QVL_FORWARD_FAILURE(source->EndArray());
    // Markup of format 1.0 has no user data.
    Ref<IDeserializer1> versioned = QueryRef<IDeserializer1>(source);
    Ref<IString> version;
    if (versioned)
        versioned->GetCurrentFormatVersion(version.OutParam());
    // An exact comparison: with no version, or any text other than "1.1", the user data is not
    // read.
    if (version && version->GetString() != nullptr && std::strcmp(version->GetString(), "1.1") == 0)
        QVL_FORWARD_FAILURE(ReadUserData(source));
    // The result is not checked: markup without a metadata map (or with
    // another object there) still loads, with a new empty map.
    Ref<IObject> metadata;
    source->ReadObject("metadata", metadata.OutParam());
    Ref<ISimpleMap> map = QueryRef<ISimpleMap>(metadata.Get());
    m_metadata = map ? map : NewMetadata();
    // Set only around the rebuild, which would otherwise mark the freshly loaded markup as
    // modified.
    m_loading = true;
    RebuildWatches();
    m_loading = false;
    return STATUS_OK;
}

int C2dContourContainerIterator::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::I2dContourContainerIterator>(vk::I2dContourContainerIterator::IID(), this),
                           QueryPart<vk::I2dContourContainerIterator>(IObjectBase::IID(), this)});
}

// The frame is required, but the view may be null for callers that do not need it. Fails at the
// end, where there is no entry to read.
int C2dContourContainerIterator::GetKey(int* frame, int* view)
{
    QVL_CHECK_PRECOND(frame != nullptr && m_current != m_containers->end());
    *frame = m_current->first.first;
    if (view != nullptr)
        *view = m_current->first.second;
    return STATUS_OK;
}

int C2dContourContainerIterator::GetContainer(vk::I2dContourContainer** out)
{
    QVL_CHECK_PRECOND(out != nullptr && m_current != m_containers->end());
    *out = Ref<vk::I2dContourContainer>(m_current->second).Detach();
    return STATUS_OK;
}

// Stays at the end once it is there, so an extra call does no harm and still succeeds.
int C2dContourContainerIterator::Next()
{
    if (m_current != m_containers->end())
        ++m_current;
    return STATUS_OK;
}

int C2dContourContainerIterator::IsEnd(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_current == m_containers->end();
    return STATUS_OK;
}
