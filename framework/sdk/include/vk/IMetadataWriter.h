// Writers of movie and frame metadata. Calling order: the movie metadata
// (SetMovieMetadata, AddMetadata, the setters), SetFrameRate, Open, one
// AddFrameMetadata per frame in frame order, Close. The movie metadata must
// be complete before the first frame.
#pragma once

#include <qvl/interfaces/ISimpleMap.h>

namespace vk {

// Version 1.0 is answered by no writer; it only carries the first slots.
struct IMetadataWriter : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataWriter/1.0")
    // Creates or empties the destination.
    virtual int Open() = 0;
    // No function: -11.
    virtual int Reserved() = 0;
    // Finishes the destination.
    virtual int Close() = 0;

protected:
    ~IMetadataWriter() = default;
};

struct IMetadataWriter1 : IMetadataWriter {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataWriter/1.1")
    // Copies every entry of map into the movie metadata under
    // prefix + "\" + key, or key alone for an empty prefix.
    virtual int AddMetadata(const char* prefix, qvl::ISimpleMap* map) = 0;
    virtual int SetDouble(const char* key, double value) = 0;
    virtual int SetInt(const char* key, int value) = 0;
    virtual int SetString(const char* key, const char* value) = 0;
    // Replaces what was gathered so far with map itself.
    virtual int SetMovieMetadata(qvl::ISimpleMap* map) = 0;

protected:
    ~IMetadataWriter1() = default;
};

struct IMetadataWriter2 : IMetadataWriter1 {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataWriter/1.2")
    // The next frame's map; frames count from 0 in call order.
    virtual int AddFrameMetadata(qvl::ISimpleMap* frameMetadata) = 0;

protected:
    ~IMetadataWriter2() = default;
};

struct IMetadataWriter3 : IMetadataWriter2 {
    QVL_INTERFACE_ID("com.velquor.vk.IMetadataWriter/1.3")
    // Frames per second by which frame numbers become times; 1 until set.
    virtual int SetFrameRate(int framesPerSecond) = 0;

protected:
    ~IMetadataWriter3() = default;
};

}  // namespace vk
