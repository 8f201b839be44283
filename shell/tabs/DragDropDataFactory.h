// The exported factory of drag-and-drop records and of the view locations
// they name cells with.
#pragma once

#include <vk/IDragDropData.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>

// Combines two queryable sides, the factory and the imports container, with helper bases that
// implement the shared plumbing. It declares no fields of its own and keeps no list of the objects
// it creates.
class CDragDropDataFactory : public vk::IDragDropDataFactory,
                             public qvl::IImportsContainer,
                             public qvl::Singleton<CDragDropDataFactory, vk::IDragDropDataFactory>,
                             public qvl::ImportsContainerImpl<CDragDropDataFactory>,
                             public qvl::QVLPluginImpl,
                             public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDragDropDataFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CDragDropDataFactory)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override;

    // On success the caller owns the returned reference; a null out gives STATUS_NULL_POINTER.
    int CreateDataViewLocation(vk::IDataViewLocation** out) override;
    int CreateDragDropData(vk::IDragDropData** out) override;
};
