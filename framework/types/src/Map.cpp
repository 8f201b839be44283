/*
 * Stores objects by string key, holding one reference for each value that is not null. SetValue
 * takes that reference, and replacing the value or destroying the map gives it back; lookups add
 * another for the caller. Serialize writes the entries in the form MapFactory::Deserialize reads,
 * with null values listed apart.
 */
#include "Map.h"

#include "String.h"

namespace qvl {

namespace {
constexpr const char* kFile = "QVL/Src/BasicInterfaceImplementations/Include/Map";
}

Map::~Map()
{
    for (auto& entry : m_entries) {
        if (entry.second != nullptr)
            entry.second->Release();
    }
}

int Map::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IMap>(IMap::IID(), this), QueryPart<IMap>(IObject::IID(), this),
         QueryPart<IMap>(IObjectBase::IID(), this), QueryPart<ISerializable>(ISerializable::IID(), this)});
}

// Adds or replaces an entry. A null value is stored, not treated as a removal.
int Map::SetValue(const char* key, IObject* value)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(key, kFile, 26);
    // The new reference is taken before the old one is released: if the same object is set again
    // and the map holds its last reference, the other order would destroy it.
    if (value != nullptr)
        value->AddRef();
    // A new key gets a null slot here, so there is no previous value to release.
    IObject*& slot = m_entries[key];
    IObject* previous = slot;
    slot = value;
    if (previous != nullptr)
        previous->Release();
    return STATUS_OK;
}

// The line argument is only the number reported when out is null; both public lookups otherwise
// behave alike.
int Map::Find(const char* key, IObject** out, int line)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, line);
    *out = nullptr;
    // A null key is reported as absent, with out already cleared.
    if (key == nullptr)
        return STATUS_KEY_ABSENT;
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return STATUS_KEY_ABSENT;
    *out = found->second;
    if (*out != nullptr)
        (*out)->AddRef();
    // The status alone tells a stored null from a missing key, since out is null in both cases. A
    // returned object carries a reference the caller must release.
    return STATUS_KEY_FOUND;
}

int Map::GetValue(const char* key, IObject** out) { return Find(key, out, 52); }
int Map::GetValueAlias(const char* key, IObject** out) { return Find(key, out, 35); }

int Map::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(kFormatId);
    return STATUS_OK;
}

int Map::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, kFile, 75);
    bool hasNull = false;
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->BeginArray("Values"), kFile, 78);
    // Keys and objects alternate in one flat array, in key order. A map with a = X and b = null
    // writes Values as a, X and then NullKeys as b.
    for (auto& entry : m_entries) {
        if (entry.second == nullptr) {
            hasNull = true;
            continue;
        }
        QVL_RETURN_FAIL_IF_FAILED_AT(serializer->WriteStringElement(entry.first.c_str()), kFile, 84);
        QVL_RETURN_FAIL_IF_FAILED_AT(serializer->WriteObjectElement(entry.second), kFile, 85);
    }
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->EndArray(), kFile, 87);
    // NullKeys is written only when needed, and the reader accepts its absence.
    if (!hasNull)
        return STATUS_OK;
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->BeginArray(kNullKeys), kFile, 90);
    for (auto& entry : m_entries) {
        if (entry.second == nullptr)
            QVL_RETURN_FAIL_IF_FAILED_AT(serializer->WriteStringElement(entry.first.c_str()), kFile, 93);
    }
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->EndArray(), kFile, 95);
    return STATUS_OK;
}

}  // namespace qvl
