// The image pool: an image factory that keeps every image it hands out and
// hands a released image of the same shape out again.
#pragma once

#include <qvl/interfaces/IImage.h>

namespace BufferPool {

struct IBufferPool : qvl::IImageFactory {
    QVL_INTERFACE_ID("com.velquor.general.IBufferPool/1.0")
    // Destroys every kept image that nobody else holds.
    virtual void ClearUnused() = 0;
    // The byte limit; 0 means none. Values above INT_MAX read as INT_MAX.
    virtual int GetMaxPoolSize(int* out) = 0;
    // A negative value is taken as its unsigned 32-bit value.
    virtual int SetMaxPoolSize(int bytes) = 0;
    // The bytes of the kept images; values above INT_MAX read as INT_MAX.
    virtual int GetPoolSize(int* out) = 0;

protected:
    ~IBufferPool() = default;
};

struct IBufferPool1 : IBufferPool {
    QVL_INTERFACE_ID("com.velquor.general.IBufferPool/1.1")

protected:
    ~IBufferPool1() = default;
};

// Lets checks of the pool look at its size in entries.
struct IBufferPoolTestInerface : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.test.IBufferPoolTestInerface/1.0")
    virtual int GetImagesCount() = 0;

protected:
    ~IBufferPoolTestInerface() = default;
};

}  // namespace BufferPool
