// Creates images, copies them and turns one kind into the other.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IImage.h>

namespace qvl {

// Conversions move the pixel buffer, copies duplicate it.
class ImageFactory : public IImageFactory, public Singleton<ImageFactory, IImageFactory>, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(ImageFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateImage(int width, int height, int format, int repres, int orientation, IImage** out) override;
    int CreateImageCopy(IConstImage* source, IImage** out) override;
    int CreateConstImageCopy(IConstImage* source, IConstImage** out) override;
    // Refuses an image that others still reference, since its buffer is taken away and the object
    // left invalid. ToImage keeps the same rule.
    int ToConstImage(IImage* image, IConstImage** out) override;
    int ToImage(IConstImage* image, IImage** out) override;

private:
    // Pass zeroFilled as false only if every byte is then written; CreateImageCopy does so for
    // packed sources.
    int NewImage(int width, int height, int format, int repres, int orientation, bool zeroFilled, IImage** out);
};

}  // namespace qvl
