#include "GenericDataServerFactory.h"

#include "GenericDataServer.h"
#include "ServerCreation.h"

using namespace qvl;

int CGenericDataServerFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IFactory>(IFactory::IID(), this), QueryPart<IFactory>(IObject::IID(), this),
         QueryPart<IFactory>(IObjectBase::IID(), this), QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
         QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this), QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
}

int CGenericDataServerFactory::CreateObject(IObject** out)
{
    return CreateServer<CGenericDataServer, vk::IGenericDataServer>(out);
}
