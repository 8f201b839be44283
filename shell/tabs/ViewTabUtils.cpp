#include "ViewTabUtils.h"

#include "TabLayerMessage.h"

namespace viewtabs {

qvl::IObjectBase* Identity(qvl::IObjectBase* object)
{
    if (object == nullptr)
        return nullptr;
    void* part = nullptr;
    if (object->QueryInterface(qvl::IObject::IID(), &part) < 0 || part == nullptr)
        return object;
    auto* identity = static_cast<qvl::IObjectBase*>(static_cast<qvl::IObject*>(part));
    identity->Release();
    return identity;
}

bool SameObject(qvl::IObjectBase* a, qvl::IObjectBase* b)
{
    return a != nullptr && b != nullptr && Identity(a) == Identity(b);
}

qvl::Ref<qvl::IObject> MakeLayerMessage(qvl::IObject* view, vk::IDataViewLayer* layer)
{
    return qvl::Ref<qvl::IObject>(CTabLayerMessage::ForLayer(view, layer).Get());
}

qvl::Ref<qvl::IObject> MakeLayerMessage(qvl::IObject* view, qvl::ICollection* layers)
{
    return qvl::Ref<qvl::IObject>(CTabLayerMessage::ForLayers(view, layers).Get());
}

}  // namespace viewtabs
