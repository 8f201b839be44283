/*
 * Passes a command on as a deletion request to the folder it is run on. It deletes nothing itself
 * and returns the folder's own status.
 */
#include "DeleteFolderCommand.h"

#include <qvl/helpers/Ref.h>
#include <vk/IDataFolder.h>

using namespace qvl;

int CDeleteFolderCommand::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<ICommand>(ICommand::IID(), this), QueryPart<ICommand>(IObject::IID(), this),
                           QueryPart<ICommand>(IObjectBase::IID(), this)});
}

int CDeleteFolderCommand::Execute(IObject* target)
{
    // A target that does not answer IDataFolder2 gets a failure status.
    Ref<vk::IDataFolder2> folder = QueryRef<vk::IDataFolder2>(target);
    QVL_RETURN_FAIL_IF_NULL(folder);
    return folder->RequestDeletion();
}
