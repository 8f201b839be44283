// Rebuilds a serialised member only when it names the simple map's format:
// texts that come from files must not choose which of the system's
// deserializers runs. Pass it to IDeserializer::ReadObjectData with the
// simple-map factory's IDeserializable.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISerializer.h>

#include <cstring>

namespace qvl {

constexpr const char* kSimpleMapFormatPrefix = "com.velquor.general.qvl.GenericSimpleMapImplementationFormat/";

class CSimpleMapOnly : public IDeserializable, public ObjectImpl {
public:
    explicit CSimpleMapOnly(IDeserializable* mapDeserializer) : m_map(mapDeserializer) {}
    QVL_IMPLEMENT_OBJECT(CSimpleMapOnly)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<IDeserializable>(IDeserializable::IID(), this),
                               QueryPart<IDeserializable>(IObject::IID(), this)});
    }
    int GetFormatId(IString** out) override { return m_map->GetFormatId(out); }
    int Deserialize(IDeserializer* source, IObject** out) override
    {
        Ref<IString> serid;
        if (source->ReadString("serid", serid.OutParam()) < 0 || !serid || serid->GetString() == nullptr ||
            std::strncmp(serid->GetString(), kSimpleMapFormatPrefix, std::strlen(kSimpleMapFormatPrefix)) != 0)
            return STATUS_FAIL;
        return m_map->Deserialize(source, out);
    }

private:
    Ref<IDeserializable> m_map;
};

}  // namespace qvl
