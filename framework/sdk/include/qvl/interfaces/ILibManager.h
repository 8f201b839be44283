// The component manager's importable face.
#pragma once

#include <qvl/interfaces/IString.h>

namespace qvl {

struct ILibManager : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ILibManager/1.0")
    virtual int GeneralPluginsVersionsListing(IString** out) = 0;

protected:
    ~ILibManager() = default;
};

}  // namespace qvl
