// The command of a folder's delete entry: asks its target folder to be
// deleted; the folder's parent carries the deletion out later.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IModifiable.h>

class CDeleteFolderCommand : public qvl::ICommand, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDeleteFolderCommand)
    int QueryInterface(const char* id, void** out) override;
    int Execute(qvl::IObject* target) override;
};
