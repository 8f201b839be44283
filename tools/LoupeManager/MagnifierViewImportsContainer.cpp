/*
 * Resolves interface ids for the imports holder, with the plain object ids answered through the
 * IInternalMagnifierViewImports base so that they share one pointer.
 */
#include "MagnifierViewImportsContainer.h"

int CMagnifierViewImportsContainer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<vk::IInternalMagnifierViewImports>(vk::IInternalMagnifierViewImports::IID(), this),
         qvl::QueryPart<vk::IInternalMagnifierViewImports>(qvl::IObject::IID(), this),
         qvl::QueryPart<vk::IInternalMagnifierViewImports>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}
