// The string map through which an export receives a copy of its manifest
// metadata.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <map>
#include <string>

namespace libmanager {

class CMetadataMap : public qvl::ISimpleMap1, public qvl::ObjectImpl {
public:
    CMetadataMap() = default;
    explicit CMetadataMap(std::map<std::string, std::string> entries) : m_entries(std::move(entries)) {}

    QVL_IMPLEMENT_OBJECT(CMetadataMap)
    int QueryInterface(const char* id, void** out) override;

    int SetDouble(const char* key, double value) override;
    int SetInt(const char* key, int value) override;
    int SetString(const char* key, const char* value) override;
    int GetDouble(const char* key, double* out) override;
    int GetInt(const char* key, int* out) override;
    int GetString(const char* key, qvl::IString** out) override;
    int GetIterator(qvl::ISimpleMapIterator** out) override;
    int GetSubMap(const char* prefix, qvl::ISimpleMap** out) override;
    int SetSubMap(const char* prefix, qvl::ISimpleMap* map) override;

    const std::map<std::string, std::string>& Entries() const { return m_entries; }

private:
    std::map<std::string, std::string> m_entries;
};

}  // namespace libmanager
