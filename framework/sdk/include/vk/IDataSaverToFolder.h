// Savers that write a data item as a set of files into a folder.
#pragma once

#include <vk/IData.h>

namespace vk {

struct IDataSaverToFolder : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataSaverToFolder/1.0")
    // Creates the folder (with its parents) when missing; 0 when everything
    // was written.
    virtual int SaveData(const char* folder, IData* data) = 0;

protected:
    ~IDataSaverToFolder() = default;
};

}  // namespace vk
