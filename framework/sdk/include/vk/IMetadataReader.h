// Readers of the metadata that recording software stores beside or inside
// movies and image files, as the metadata plug-ins hand them out.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISimpleMap.h>

namespace vk {

struct IMetadataReader1 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataReader/1.1")
    virtual int Open() = 0;
    // The map of the whole movie.
    virtual int GetMovieMetadata(qvl::ISimpleMap** out) = 0;
    // Selects the frame whose map GetFrameMetadata gives.
    virtual int SetFrameIndex(int index) = 0;
    // A map (qvl::ISimpleMap/1.1) of the selected frame.
    virtual int GetFrameMetadata(qvl::IObject** out) = 0;

protected:
    ~IMetadataReader1() = default;
};

struct IMetadataFactory1 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataFactory/1.0")
    // Negative when no metadata plug-in applies to the file.
    virtual int CreateReader(const char* moviePath, qvl::IObject** reader) = 0;

protected:
    ~IMetadataFactory1() = default;
};

struct IMetadataFactory2 : IMetadataFactory1 {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataFactory/1.2")
    // paths: qvl::IString items, one frame per file in order.
    virtual int CreateReaderForFiles(qvl::ICollection* paths, qvl::IObject** reader) = 0;

protected:
    ~IMetadataFactory2() = default;
};

}  // namespace vk
