#include "TestSupport.h"

#include "Collection.h"
#include "MapFactory.h"
#include "NamedVariantFactory.h"
#include "SimpleMapFactory.h"
#include "VariantArrayFactory.h"
#include "VariantFactory.h"

using namespace qvl;

namespace coretest {

namespace {
template <class T>
IDeserializable* Reader()
{
    Ref<T> instance;
    T::GetInstance(&instance);
    return instance.Get();
}
}  // namespace

std::shared_ptr<Node> Written(IObject* object, int* status, int failAt)
{
    Ref<MemorySerializer> serializer(new MemorySerializer);
    serializer->failAt = failAt;
    const int result = serializer->WriteObject("Object", object);
    if (status != nullptr)
        *status = result;
    return serializer->RootNode();
}

Ref<IObject> Read(const std::shared_ptr<Node>& document, int* status)
{
    std::map<std::string, IDeserializable*> readers = {
        {"com.velquor.general.qvl.GenericVariantImplementationFormat/1.1", Reader<VariantFactory>()},
        {"com.velquor.general.qvl.NamedVariantFormat/1.0", Reader<CNamedVariantFactory>()},
        {"com.velquor.general.qvl.GenericVariantArrayImplementationFormat/1.0", Reader<CVariantArrayFactory>()},
        {"com.velquor.general.qvl.GenericMapImplementationFormat/1.1", Reader<MapFactory>()},
        {"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1", Reader<CSimpleMapFactory>()},
        {"com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0", Reader<CollectionFactory>()},
    };
    Ref<MemoryDeserializer> deserializer(new MemoryDeserializer(document, readers));
    Ref<IObject> object;
    const int result = deserializer->ReadObject("Object", object.OutParam());
    if (status != nullptr)
        *status = result;
    return object;
}

}  // namespace coretest
