// The stereo video writer: frames handed one by one (a stereo pair or a
// single picture) become an mp4 movie in a mono, side-by-side or
// frames-shift layout, written through the movie exporter, with the movie's
// and every frame's metadata written through a metadata writer.
#pragma once

#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IString.h>

namespace stereovideowriter {

// Layouts of Open and OpenEx.
enum SplitType { kMono = 0, kSideBySide = 1, kFramesShift = 2 };

struct IStereoVideoWriter : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.stereovideowriter.IStereoVideoWriter/1.0")
    virtual void SetQualityLossless() = 0;
    virtual void SetQualityHigh() = 0;
    virtual void SetQualityMedium() = 0;
    virtual void SetQualityLow() = 0;
    // Pictures of width x height, 1 (grey) or 3 (red, green, blue) bytes per
    // pixel, packed rows top row first.
    virtual bool SetFrameFormat(int width, int height, int bytesPerPixel) = 0;
    virtual bool IsFrameFormatSet() = 0;
    // path without extension: the movie is path + ".mp4".
    virtual bool Open(const char* path, int framesPerSecond, int splitType) = 0;
    virtual bool IsOpen() = 0;
    virtual int GetOutputFileName(qvl::IString** out) = 0;
    virtual bool WriteStereoFrame(const void* left, const void* right) = 0;
    virtual bool WriteMonoFrame(const void* pixels) = 0;
    virtual bool Close() = 0;

protected:
    ~IStereoVideoWriter() = default;
};

struct IStereoVideoWriter1 : IStereoVideoWriter {
    QVL_INTERFACE_ID("com.velquor.general.stereovideowriter.IStereoVideoWriter/1.1")
    virtual int SetWriteMetadata(bool write) = 0;
    virtual int GetWriteMetadata(bool* out) = 0;
    // A simple map whose entries every movie opened later carries.
    virtual int SetMetadata(qvl::IObject* metadata) = 0;
    // 1: the items under "Quobe/1.0" are embedded in the movie's comment.
    virtual int SetQuobeMetadataMode(int mode) = 0;
    virtual int GetQuobeMetadataMode(int* out) = 0;
    virtual bool WriteStereoFrameWithMetadata(const void* left, const void* right, qvl::ISimpleMap* frameMetadata) = 0;
    virtual bool WriteMonoFrameWithMetadata(const void* pixels, qvl::ISimpleMap* frameMetadata) = 0;
    virtual bool OpenEx(const char* path, int framesPerSecond, int splitType, int framesShift) = 0;

protected:
    ~IStereoVideoWriter1() = default;
};

struct IStereoVideoWriterFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.stereovideowriter.IStereoVideoWriterFactory/1.0")
    virtual int CreateWriter(IStereoVideoWriter** out) = 0;

protected:
    ~IStereoVideoWriterFactory() = default;
};

}  // namespace stereovideowriter
