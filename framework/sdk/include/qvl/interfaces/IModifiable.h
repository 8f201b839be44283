// Objects with unsaved changes, and commands run on a target object.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace qvl {

struct IModifiable : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IModifiable/1.0")
    virtual int SetModified(bool modified) = 0;
    virtual int IsModified(bool* out) = 0;
    // Event "Modified", argument a bool variant with the new value.
    virtual void Modified(INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IModifiable() = default;
};

struct ICommand : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICommand/1.0")
    virtual int Execute(IObject* target) = 0;

protected:
    ~ICommand() = default;
};

}  // namespace qvl
