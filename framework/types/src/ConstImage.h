// The immutable image; needs no lock.
#pragma once

#include "ImageBase.h"

#include <qvl/ObjectImpl.h>

namespace qvl {

class Image;

class ConstImage : public IConstImage, public ImageBase, public ObjectImpl {
public:
    // Takes the descriptor and buffer of an image, which becomes invalid.
    explicit ConstImage(Image& from);

    QVL_IMPLEMENT_OBJECT(ConstImage)
    int QueryInterface(const char* id, void** out) override;
    QVL_IMPLEMENT_IMAGE_DESCRIPTOR()

    const void* GetData() override;

    // Hands the buffer over and leaves this image invalid.
    PixelBuffer TakeBuffer(ImageBase& to);

private:
    PixelBuffer m_buffer;
};

}  // namespace qvl
