/*
 * Turns a data object into a contour layer. CreateLayer forwards to CreateLayerEx with no options,
 * and CreateLayerEx checks its arguments, queries the data and detaches the new layer into the out
 * parameter, so the caller owns that reference.
 */
#include "OutlineDataViewLayerFactory.h"

#include "OutlineDataViewLayer.h"

using namespace qvl;

int COutlineDataViewLayerFactory::QueryInterface(const char* id, void** out)
{
    // IObject and IObjectBase go through the same base as the factory interface, so asking for
    // either gives a consistent pointer.
    return QueryFromTable(id, out,
                          {QueryPart<vk::IDataViewLayerFactory1>(vk::IDataViewLayerFactory1::IID(), this),
                           QueryPart<vk::IDataViewLayerFactory1>(vk::IDataViewLayerFactory::IID(), this),
                           QueryPart<vk::IDataViewLayerFactory1>(IObject::IID(), this),
                           QueryPart<vk::IDataViewLayerFactory1>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int COutlineDataViewLayerFactory::CreateLayer(vk::IData* data, vk::IDataViewLayer** out)
{
    return CreateLayerEx(data, nullptr, out);
}

int COutlineDataViewLayerFactory::CreateLayerEx(vk::IData* data, IObject*, vk::IDataViewLayer** out)
{
    QVL_CHECK_PRECOND(data != nullptr && out != nullptr);
    Ref<vk::IContour2dData> markup = QueryRef<vk::IContour2dData>(data);
    QVL_CHECK_PRECOND(markup);
    *out = Ref<vk::IDataViewLayer>(new COutlineDataViewLayer(markup.Get())).Detach();
    return STATUS_OK;
}
