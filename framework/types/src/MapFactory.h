// Creates object maps and rebuilds serialised ones.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IMap.h>
#include <qvl/interfaces/ISerializer.h>

namespace qvl {

// Declares one shared object, reached through IMapFactory, that hands out new maps and also acts
// as an IDeserializable, which reports a format id and reads an object back from a source.
class MapFactory : public IMapFactory,
                   public IDeserializable,
                   public Singleton<MapFactory, IMapFactory>,
                   public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(MapFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateMap(IMap** out) override;
    int GetFormatId(IString** out) override;
    int Deserialize(IDeserializer* source, IObject** out) override;
};

}  // namespace qvl
