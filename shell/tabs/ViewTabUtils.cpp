/*
 * Tells whether two interface pointers mean the same object, and wraps a view with one layer or a
 * collection of layers into a message object.
 */
#include "ViewTabUtils.h"

#include "views/DataViewLayerMessage.h"

namespace viewtabs {

qvl::IObjectBase* Identity(qvl::IObjectBase* object)
{
    if (object == nullptr)
        return nullptr;
    void* part = nullptr;
    if (object->QueryInterface(qvl::IObject::IID(), &part) < 0 || part == nullptr)
        return object;
    auto* identity = static_cast<qvl::IObjectBase*>(static_cast<qvl::IObject*>(part));
    // The query added a reference, dropped here at once, so the result is borrowed and valid only
    // while the caller keeps the object alive.
    identity->Release();
    return identity;
}

// Two nulls do not count as the same object.
bool SameObject(qvl::IObjectBase* a, qvl::IObjectBase* b)
{
    return a != nullptr && b != nullptr && Identity(a) == Identity(b);
}

qvl::Ref<qvl::IObject> MakeLayerMessage(qvl::IObject* view, vk::IDataViewLayer* layer)
{
    qvl::Ref<CDataViewLayerMessage> message(new CDataViewLayerMessage(view, layer));
    return qvl::Ref<qvl::IObject>(static_cast<vk::IDataViewLayerMessage1*>(message.Get()));
}

qvl::Ref<qvl::IObject> MakeLayerMessage(qvl::IObject* view, qvl::ICollection* layers)
{
    qvl::Ref<CDataViewLayerMessage> message(new CDataViewLayerMessage(view, static_cast<qvl::IObject*>(layers)));
    return qvl::Ref<qvl::IObject>(static_cast<vk::IDataViewLayerMessage1*>(message.Get()));
}

}  // namespace viewtabs
