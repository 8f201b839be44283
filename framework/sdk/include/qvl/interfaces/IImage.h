// The framework's image value: a pixel buffer with its descriptor. IImage is
// mutable and reached under a per-thread readers-writer lock; IConstImage is
// immutable. Rows are packed.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace qvl {

enum ImageFormat : int {
    IF_GRAY = 0,
    IF_RGB = 1,
    IF_RGBA = 2,
    IF_BGR = 3,
};

enum ImageRepresentation : int {
    IR_8U = 0,
    IR_16U = 1,
    IR_32A = 2,
    IR_32B = 3,
    IR_64 = 4,
};

enum ImageOrientation : int {
    IO_TOPLEFT = 0,
    IO_BOTTOMLEFT = 1,
};

// Channels of a pixel of format; 0 for an unknown format.
inline int GetImageFormatChannelsCount(int format)
{
    switch (format) {
    case IF_GRAY:
        return 1;
    case IF_RGB:
    case IF_BGR:
        return 3;
    case IF_RGBA:
        return 4;
    default:
        return 0;
    }
}

// Bytes of one channel sample; 0 for an unknown representation.
inline int GetImageRepresentationBytes(int repres)
{
    switch (repres) {
    case IR_8U:
        return 1;
    case IR_16U:
        return 2;
    case IR_32A:
    case IR_32B:
        return 4;
    case IR_64:
        return 8;
    default:
        return 0;
    }
}

struct IImageBase : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IImageBase/1.0")
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetFormat() = 0;
    virtual int GetRepres() = 0;
    virtual int GetOrientation() = 0;
    virtual int GetPixelSize() = 0;
    virtual int GetStride() = 0;

protected:
    ~IImageBase() = default;
};

struct IConstImage : IImageBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IConstImage/1.0")
    // Null when the image is invalid or has no pixels.
    virtual const void* GetData() = 0;

protected:
    ~IConstImage() = default;
};

struct IImage : IImageBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IImage/1.0")
    // Null unless the calling thread holds the read or the write lock.
    virtual const void* GetConstData() = 0;
    // Null unless the calling thread holds the write lock.
    virtual void* GetData() = 0;
    virtual void LockForRead() = 0;
    virtual void LockForWrite() = 0;
    virtual void Unlock() = 0;
    virtual bool IsLockedForRead() = 0;
    virtual bool IsLockedForWrite() = 0;
    // Swaps between IF_RGB and IF_BGR in place; needs the write lock.
    virtual int ConvertFormat(int format) = 0;
    // Reverses the row order when the orientation changes; needs the write lock.
    virtual int SetOrientation(int orientation) = 0;

protected:
    ~IImage() = default;
};

// A source image is passed as an IConstImage; an IImage may stand in its
// place since its operations 10 to 17 read the same way.
struct IImageFactory : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IImageFactory/1.0")
    virtual int CreateImage(int width, int height, int format, int repres, int orientation, IImage** out) = 0;
    virtual int CreateImageCopy(IConstImage* source, IImage** out) = 0;
    virtual int CreateConstImageCopy(IConstImage* source, IConstImage** out) = 0;
    // Hands the buffer of a unique image over; the source becomes invalid.
    virtual int ToConstImage(IImage* image, IConstImage** out) = 0;
    virtual int ToImage(IConstImage* image, IImage** out) = 0;

protected:
    ~IImageFactory() = default;
};

}  // namespace qvl
