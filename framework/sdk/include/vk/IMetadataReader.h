// Readers of the metadata that recording software keeps beside or inside
// movies and image files: one map for the whole movie and one per frame.
#pragma once

#include <qvl/interfaces/ISimpleMap.h>

namespace vk {

// Every reader answers "/1.1" and "/1.0" with the whole table below.
struct IMetadataReader : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataReader/1.0")
    // Opens the source and reads what the movie metadata needs.
    virtual int Open() = 0;
    // No function: -11.
    virtual int Reserved() = 0;
    // The frame that the next GetFrameMetadata delivers.
    virtual int GetFrameIndex(int* out) = 0;
    virtual int SetFrameIndex(int index) = 0;
    // Maps already handed out and the movie metadata stay valid.
    virtual int Close() = 0;
    // *out may be null when the source has no movie metadata.
    virtual int GetMovieMetadata(qvl::ISimpleMap** out) = 0;

protected:
    ~IMetadataReader() = default;
};

struct IMetadataReader1 : IMetadataReader {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataReader/1.1")
    // The map of the frame at the frame index; *out may be null when that
    // frame has none.
    virtual int GetFrameMetadata(qvl::ISimpleMap** out) = 0;

protected:
    ~IMetadataReader1() = default;
};

}  // namespace vk
