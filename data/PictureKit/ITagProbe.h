// The metadata parser of the TagProbe library as the image utilities use it:
// it reads the device metadata of a file as key/value texts.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace PictureKit {

struct ITagProbe : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.metadata.ITagProbe/2.0")
    // True when the file's metadata was read and is of a known version.
    virtual bool ParseFile(const char* path) = 0;
    virtual bool GetCount(int* count) = 0;
    // Texts owned by the parser, valid until its next parse; null when absent.
    virtual const char* GetKey(unsigned index) = 0;
    virtual const char* GetValue(const char* key) = 0;

protected:
    ~ITagProbe() = default;
};

using TagProbeVersionFn = void (*)(int* major, int* minor);
using TagProbeCreateFn = qvl::IObjectBase* (*)();

}  // namespace PictureKit
