/*
 * Creates empty drag records and view locations for callers that work through the interfaces, and
 * passes ownership of each new object to the caller.
 */
#include "DragDropDataFactory.h"

#include "views/DataViewLocation.h"
#include "DragDropData.h"

int CDragDropDataFactory::QueryInterface(const char* id, void** out)
{
    // The plugin and object ids all go through the IDragDropDataFactory base; the imports
    // container is a separate base and needs its own entry.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IDragDropDataFactory>(vk::IDragDropDataFactory::IID(), this),
                                qvl::QueryPart<vk::IDragDropDataFactory>(qvl::IQVLPlugin::IID(), this),
                                qvl::QueryPart<vk::IDragDropDataFactory>(qvl::IConstQVLPlugin::IID(), this),
                                qvl::QueryPart<vk::IDragDropDataFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IDragDropDataFactory>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CDragDropDataFactory::CreateDataViewLocation(vk::IDataViewLocation** out)
{
    // The local reference holds the object before the null test, so the early return lets go of
    // it; Detach gives that reference up to the caller.
    qvl::Ref<vk::IDataViewLocation> location(new CDataViewLocation);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = location.Detach();
    return qvl::STATUS_OK;
}

int CDragDropDataFactory::CreateDragDropData(vk::IDragDropData** out)
{
    qvl::Ref<vk::IDragDropData> record(new CDragDropData);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = record.Detach();
    return qvl::STATUS_OK;
}
