#include "CMetadataMap.h"

#include <String.h>

#include <qvl/utils/StringUtils.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace libmanager {

namespace {
constexpr const char* kFile = "qvl/src/modulehub/src/CMetadataMap";

// Walks the entries of its map and keeps the map alive while it does.
class CMetadataMapIterator : public qvl::ISimpleMapIterator {
public:
    explicit CMetadataMapIterator(CMetadataMap* map) : m_map(map), m_position(map->Entries().begin()) {}
    QVL_IMPLEMENT_REFCOUNT(CMetadataMapIterator)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryEntry{qvl::IObjectBase::IID(), this}});
    }
    const char* GetKey() override { return AtEnd() ? nullptr : m_position->first.c_str(); }
    const char* GetValue() override { return AtEnd() ? nullptr : m_position->second.c_str(); }
    int Next() override
    {
        if (!AtEnd())
            ++m_position;
        return AtEnd() ? -1 : 0;
    }
    int IsEnd(bool* out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 59);
        *out = AtEnd();
        return qvl::STATUS_OK;
    }

private:
    bool AtEnd() const { return m_position == m_map->Entries().end(); }
    qvl::Ref<CMetadataMap> m_map;
    std::map<std::string, std::string>::const_iterator m_position;
};
}  // namespace

int CMetadataMap::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::ISimpleMap1>(qvl::ISimpleMap1::IID(), this),
                                qvl::QueryPart<qvl::ISimpleMap1>(qvl::ISimpleMap::IID(), this),
                                qvl::QueryPart<qvl::ISimpleMap1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::ISimpleMap1>(qvl::IObjectBase::IID(), this)});
}

int CMetadataMap::SetString(const char* key, const char* value)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(key, kFile, 95);
    m_entries[key] = value != nullptr ? value : "";
    return qvl::STATUS_OK;
}

int CMetadataMap::SetInt(const char* key, int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRId64, static_cast<int64_t>(value));
    return SetString(key, text);
}

int CMetadataMap::SetDouble(const char* key, double value)
{
    return SetString(key, qvl::utils::FormatInCLocale("%Lg", static_cast<long double>(value)).c_str());
}

int CMetadataMap::GetString(const char* key, qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(key, kFile, 116);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 117);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return qvl::STATUS_KEY_ABSENT;
    *out = qvl::String::Create(it->second);
    return qvl::STATUS_KEY_FOUND;
}

int CMetadataMap::GetInt(const char* key, int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(key, kFile, 133);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 134);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return qvl::STATUS_KEY_ABSENT;
    *out = std::atoi(it->second.c_str());
    return qvl::STATUS_OK;
}

int CMetadataMap::GetDouble(const char* key, double* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(key, kFile, 151);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 152);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return qvl::STATUS_KEY_ABSENT;
    *out = qvl::utils::ReadDoubleInCLocale(it->second.c_str());
    return qvl::STATUS_OK;
}

int CMetadataMap::GetIterator(qvl::ISimpleMapIterator** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = new CMetadataMapIterator(this);
    (*out)->AddRef();
    return qvl::STATUS_OK;
}

int CMetadataMap::GetSubMap(const char* prefix, qvl::ISimpleMap** out)
{
    QVL_RETURN_FAIL_IF_NULL_AT(prefix, kFile, 176);
    QVL_RETURN_FAIL_IF_NULL_AT(out, kFile, 177);
    qvl::Ref<CMetadataMap> sub(new CMetadataMap);
    const std::string keyPrefix = std::string(prefix) + "\\";
    for (const auto& entry : m_entries)
        if (entry.first.compare(0, keyPrefix.size(), keyPrefix) == 0)
            sub->m_entries[entry.first.substr(keyPrefix.size())] = entry.second;
    const bool found = !sub->m_entries.empty();
    *out = static_cast<qvl::ISimpleMap1*>(sub.Detach());
    return found ? qvl::STATUS_KEY_FOUND : qvl::STATUS_KEY_ABSENT;
}

int CMetadataMap::SetSubMap(const char* prefix, qvl::ISimpleMap* map)
{
    QVL_RETURN_FAIL_IF_NULL_AT(prefix, kFile, 204);
    QVL_RETURN_FAIL_IF_NULL_AT(map, kFile, 205);
    qvl::Ref<qvl::ISimpleMapIterator> it;
    if (map->GetIterator(it.OutParam()) < 0 || !it)
        return qvl::STATUS_FAIL;
    for (bool end = false; it->IsEnd(&end) >= 0 && !end; it->Next()) {
        std::string key = *prefix != '\0' ? std::string(prefix) + "\\" + it->GetKey() : it->GetKey();
        SetString(key.c_str(), it->GetValue());
    }
    return qvl::STATUS_OK;
}

}  // namespace libmanager
