/*
 * Makes a new menu item on each CreateObject call and passes the reference it holds to the caller.
 */
#include "MenuItemFactory.h"

#include "MenuItem.h"

using namespace qvl;

int CMenuItemFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IFactory>(IFactory::IID(), this), QueryPart<IFactory>(IObject::IID(), this),
         QueryPart<IFactory>(IObjectBase::IID(), this), QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
         QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this), QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
}

int CMenuItemFactory::CreateObject(IObject** out)
{
    Ref<IObject> item(static_cast<IObject*>(static_cast<vk::IMenuItem*>(new CMenuItem())));
    QVL_RETURN_FAIL_IF_NULL(item);
    // The item already exists at this check; on a null out the Ref lets go of it as the method
    // returns.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = item.Detach();
    return STATUS_OK;
}
