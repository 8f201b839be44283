// Makes the contour layer of a markup data item for the shell's layer
// factory, and holds the imports every contour layer uses.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/client/IDataViewLayerFactory.h>

class COutlineDataViewLayerFactory : public vk::IDataViewLayerFactory1,
                                     public qvl::IImportsContainer,
                                     public qvl::Singleton<COutlineDataViewLayerFactory, vk::IDataViewLayerFactory1>,
                                     public qvl::ImportsContainerImpl<COutlineDataViewLayerFactory>,
                                     public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(COutlineDataViewLayerFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(COutlineDataViewLayerFactory)
    int QueryInterface(const char* id, void** out) override;

    // -7 for data that is no markup.
    int CreateLayer(vk::IData* data, vk::IDataViewLayer** out) override;
    int CreateLayerEx(vk::IData* data, qvl::IObject* options, vk::IDataViewLayer** out) override;
};
