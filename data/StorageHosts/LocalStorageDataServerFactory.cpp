#include "LocalStorageDataServerFactory.h"

#include "LocalStorageDataServer.h"
#include "ServerCreation.h"

using namespace qvl;

int CLocalStorageDataServerFactory3::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IFactory>(IFactory::IID(), this), QueryPart<IFactory>(IObject::IID(), this),
         QueryPart<IFactory>(IObjectBase::IID(), this), QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
         QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this), QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
}

int CLocalStorageDataServerFactory3::CreateObject(IObject** out)
{
    return CreateServer<CLocalStorageDataServer3, vk::ILocalStorageDataServer2>(out);
}
