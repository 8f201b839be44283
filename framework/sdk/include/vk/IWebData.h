// A data item that lives at a web address rather than in a file of its own.
#pragma once

#include <qvl/interfaces/IObject.h>
#include <qvl/interfaces/IString.h>

namespace vk {

struct IWebData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IWebData/1.0")
    // The address the item comes from, as the user knows it.
    virtual int GetWebLocation(qvl::IString** out) = 0;

protected:
    ~IWebData() = default;
};

}  // namespace vk
