// The data items that loaders make and data servers and projects hold.
#pragma once

#include <qvl/interfaces/ICollection.h>

namespace vk {

struct IData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IData/1.0")
    virtual int GetName(qvl::IString** out) = 0;
    virtual int SetName(const char* name) = 0;
    virtual int GetType(qvl::IString** out) = 0;
    // The object that plays the item (a video's IVideoDataController), new
    // reference; null for the kinds of data that have none.
    virtual int GetController(qvl::IObject** out) = 0;

protected:
    ~IData() = default;
};

// A data item read from a file on disk.
struct IFileData : IData {
    QVL_INTERFACE_ID("com.velquor.vk.IFileData/1.0")
    virtual int HasFileName(bool* out) = 0;
    // The full path, as a new string; null or empty when there is none.
    virtual int GetFileName(qvl::IString** out) = 0;
    virtual int SetFileName(const char* path) = 0;

protected:
    ~IFileData() = default;
};

// A data item that may be made of several files (an image sequence).
struct IFileData1 : IFileData {
    QVL_INTERFACE_ID("com.velquor.vk.IFileData/1.1")
    virtual int IsMultiFile(bool* out) = 0;
    // The paths in order, each a qvl::IString.
    virtual int GetFileNames(qvl::ICollection** out) = 0;

protected:
    ~IFileData1() = default;
};

}  // namespace vk
