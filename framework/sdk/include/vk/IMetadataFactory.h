// The metadata providers of the contract "com.velquor.vk.VKMetadataContract/1.0"
// and the selector that stands in front of them.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <vk/IMetadataReader.h>
#include <vk/IMetadataWriter.h>

namespace vk {

struct IMetadataFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataFactory/1.0")
    // A reader of the movie's metadata; whether it can be read shows in Open.
    virtual int CreateReader(const char* moviePath, IMetadataReader1** out) = 0;
    // A writer for the movie; nothing is written before its Open.
    virtual int CreateWriter(const char* moviePath, IMetadataWriter3** out) = 0;

protected:
    ~IMetadataFactory() = default;
};

struct IMetadataFactory1 : IMetadataFactory {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataFactory/1.1")
    // Whether this provider finds metadata for the movie.
    virtual int HasMetadata(const char* moviePath, bool* out) = 0;

protected:
    ~IMetadataFactory1() = default;
};

// The selector's face: answers "/1.2" and "/1.0" but not "/1.1".
struct IMetadataFactory2 : IMetadataFactory1 {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataFactory/1.2")
    // files: one qvl::IString path per frame, in frame order.
    virtual int CreateReaderForFileSet(qvl::ICollection* files, IMetadataReader1** out) = 0;
    virtual int Reserved() = 0;

protected:
    ~IMetadataFactory2() = default;
};

// The side-file provider's second face, for callers that choose the side
// file themselves: no name is derived from the path.
struct IMetadataFactoryDirectExternal : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataFactoryDirectExternal/1.0")
    virtual int CreateReaderForFile(const char* sideFilePath, IMetadataReader1** out) = 0;
    virtual int CreateWriterForFile(const char* sideFilePath, IMetadataWriter3** out) = 0;

protected:
    ~IMetadataFactoryDirectExternal() = default;
};

}  // namespace vk
