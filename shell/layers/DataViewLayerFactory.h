// Picks the layer for a data item: plug-in layer factories first, then the
// shell's own layers by the interfaces the item answers.
#pragma once

#include <vk/client/IDataViewLayerFactory.h>

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>

class CDataViewLayerFactory : public vk::IDataViewLayerFactory1, public qvl::ObjectImpl {
public:
    CDataViewLayerFactory() = default;
    virtual ~CDataViewLayerFactory() = default;

    QVL_IMPLEMENT_OBJECT(CDataViewLayerFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateLayer(vk::IData* data, vk::IDataViewLayer** out) override;
    int CreateLayerEx(vk::IData* data, qvl::IObject* options, vk::IDataViewLayer** out) override;

private:
    // The layer of the first plug-in factory that makes one; null when none.
    qvl::Ref<vk::IDataViewLayer> FromPluginFactories(vk::IData* data, qvl::IObject* options);
};
