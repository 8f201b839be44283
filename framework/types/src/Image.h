// The mutable image: its pixels are reached under a readers-writer lock whose
// state each thread keeps for itself.
#pragma once

#include "ImageBase.h"

#include <qvl/ObjectImpl.h>

#include <shared_mutex>

namespace qvl {

class ConstImage;

class Image : public IImage, public ImageBase, public ObjectImpl {
public:
    enum LockState { Unlocked = 0, ReadLocked = 1, WriteLocked = 2 };

    // A zero-filled image, or one whose pixels the caller is about to
    // write in full; the descriptor must have passed BufferBytes.
    Image(int width, int height, int format, int repres, int orientation, bool zeroFilled = true);
    // Takes the descriptor and buffer of a const image, which becomes invalid.
    explicit Image(ConstImage& from);
    ~Image();

    QVL_IMPLEMENT_OBJECT(Image)
    int QueryInterface(const char* id, void** out) override;
    QVL_IMPLEMENT_IMAGE_DESCRIPTOR()

    const void* GetConstData() override;
    void* GetData() override;
    void LockForRead() override;
    void LockForWrite() override;
    void Unlock() override;
    bool IsLockedForRead() override;
    bool IsLockedForWrite() override;
    int ConvertFormat(int format) override;
    int SetOrientation(int orientation) override;

    // Hands the buffer over and leaves this image invalid; the calling
    // thread's lock, if any, is given up first.
    PixelBuffer TakeBuffer(ImageBase& to);

private:
    LockState State() const;
    void SetState(LockState state);

    // Per-thread lock state is keyed by this serial, never by address: a
    // new image at a reused address must not inherit a dead image's state.
    const uint64_t m_serial;
    std::shared_mutex m_lock;
    PixelBuffer m_buffer;
};

}  // namespace qvl
