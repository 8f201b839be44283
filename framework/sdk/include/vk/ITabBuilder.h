// Builders that lay out a whole tab for a data item (contract
// "com.velquor.vk.TabBuilderContract/1.0").
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IData;
struct IViewTab;
struct ICommandLineParameters;

struct ITabBuilder : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ITabBuilder/1.0")
    virtual int CanBuildTab(IData* data, bool* out) = 0;
    virtual int BuildTab(IData* data, ICommandLineParameters* options, IViewTab* tab) = 0;

protected:
    ~ITabBuilder() = default;
};

}  // namespace vk
