// The string-to-object map; a null value is an entry of its own.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IMap.h>
#include <qvl/interfaces/ISerializer.h>

#include <map>
#include <string>

namespace qvl {

class Map : public IMap, public ISerializable, public ObjectImpl {
public:
    static constexpr const char* kFormatId = "com.velquor.general.qvl.GenericMapImplementationFormat/1.1";
    // The keys whose value is null; they cannot stand in "Values", whose
    // object elements must not be null.
    static constexpr const char* kNullKeys = "NullKeys";

    Map() = default;
    ~Map();

    QVL_IMPLEMENT_OBJECT(Map)
    int QueryInterface(const char* id, void** out) override;

    int SetValue(const char* key, IObject* value) override;
    int GetValue(const char* key, IObject** out) override;
    int GetValueAlias(const char* key, IObject** out) override;
    int GetFormatId(IString** out) override;
    int Serialize(ISerializer* serializer) override;

private:
    int Find(const char* key, IObject** out, int line);

    std::map<std::string, IObject*> m_entries;
};

}  // namespace qvl
