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

int GetViewIndexInTab(vk::IViewTab* tab, qvl::IObjectBase* view)
{
    if (tab == nullptr || view == nullptr)
        return -1;
    const int count = tab->GetViewsCount();
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> held;
        if (tab->GetView(i, held.OutParam()) >= 0 && SameObject(held.Get(), view))
            return i;
    }
    return -1;
}

bool GetLayersIndexes(vk::IDataView2* view, qvl::ICollection* layers, qvl::IVariantFactory* variants,
                      qvl::ICollection* out)
{
    if (view == nullptr || layers == nullptr || variants == nullptr || out == nullptr)
        return false;
    qvl::Ref<qvl::ICollection> all;
    if (view->GetLayers(all.OutParam()) < 0 || !all)
        return false;
    qvl::Ref<qvl::ICollection2> listed = qvl::QueryRef<qvl::ICollection2>(all.Get());
    if (!listed)
        return false;
    for (int i = 0; i < layers->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        int index = -1;
        if (!layer || listed->IndexOf(layer.Get(), &index) < 0 || index < 0)
            continue;
        qvl::Ref<qvl::IVariant> variant;
        variants->CreateInt(index, variant.OutParam());
        out->Add(variant.Get());
    }
    return true;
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
