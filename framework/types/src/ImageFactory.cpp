#include "ImageFactory.h"

#include "ConstImage.h"
#include "Image.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/Image";
}

int ImageFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IImageFactory>(IImageFactory::IID(), this), QueryPart<IImageFactory>(IObject::IID(), this),
         QueryPart<IImageFactory>(IObjectBase::IID(), this)});
}

int ImageFactory::CreateImage(int width, int height, int format, int repres, int orientation, IImage** out)
{
    return NewImage(width, height, format, repres, orientation, true, out);
}

int ImageFactory::NewImage(int width, int height, int format, int repres, int orientation, bool zeroFilled,
                           IImage** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 333);
    // Unknown formats have no pixel size, and the buffer's size must fit in
    // an int.
    QVL_CHECK_PRECOND_AT(ImageBase::BufferBytes(width, height, format, repres) >= 0, kFile, 335);
    try {
        Ref<IImage> created(new Image(width, height, format, repres, orientation, zeroFilled));
        *out = created.Detach();
    } catch (const std::bad_alloc&) {
        return STATUS_OUT_OF_MEMORY;
    }
    return STATUS_OK;
}

int ImageFactory::CreateImageCopy(IConstImage* source, IImage** out)
{
    // Without a source there is no descriptor to read.
    QVL_CHECK_PRECOND_AT(source != nullptr, kFile, 352);
    // A handed-over source has no descriptor left to copy.
    QVL_CHECK_PRECOND_AT(source->GetWidth() >= 0 && source->GetHeight() >= 0, kFile, 354);
    Ref<IImage> copy;
    // Packed rows are overwritten in full: the new buffer is not cleared first.
    const bool packed = source->GetStride() == source->GetWidth() * source->GetPixelSize();
    // A null out-pointer is refused by the creation, and its failure passed on.
    QVL_FORWARD_FAILURE_AT(NewImage(source->GetWidth(), source->GetHeight(), source->GetFormat(), source->GetRepres(),
                                    source->GetOrientation(), !packed, out != nullptr ? copy.OutParam() : nullptr),
                           kFile, 358);
    // A lock the calling thread holds already is kept as it is: unlocking it
    // here would hand the caller's pixels to other threads.
    Ref<IImage> sourceImage = QueryRef<IImage>(source);
    const bool lockHere = sourceImage && !sourceImage->IsLockedForRead();
    if (lockHere)
        sourceImage->LockForRead();
    const uint8_t* from = static_cast<const uint8_t*>(sourceImage ? sourceImage->GetConstData() : source->GetData());
    copy->LockForWrite();
    uint8_t* to = static_cast<uint8_t*>(copy->GetData());
    const int rows = source->GetHeight();
    const int fromStride = source->GetStride();
    const int toStride = copy->GetStride();
    int status = STATUS_OK;
    if (to != nullptr) {
        if (from == nullptr) {
            status = STATUS_FAIL;
        } else if (fromStride == toStride) {
            std::memcpy(to, from, static_cast<size_t>(toStride) * rows);
        } else {
            // Only packed rows fit the copy; a padded source is copied row by row.
            const size_t row = static_cast<size_t>(std::min(fromStride, toStride));
            for (int y = 0; y < rows; ++y)
                std::memcpy(to + static_cast<size_t>(y) * toStride, from + static_cast<size_t>(y) * fromStride, row);
        }
    }
    copy->Unlock();
    if (lockHere)
        sourceImage->Unlock();
    QVL_RETURN_FAIL_IF_AT(status < 0, kFile, 372);
    *out = copy.Detach();
    return STATUS_OK;
}

int ImageFactory::CreateConstImageCopy(IConstImage* source, IConstImage** out)
{
    Ref<IImage> temporary;
    QVL_FORWARD_FAILURE_AT(CreateImageCopy(source, temporary.OutParam()), kFile, 381);
    IImage* unique = temporary.Get();
    // The temporary's one reference is handed to ToConstImage's uniqueness
    // check: the copy is not shared with anyone.
    QVL_FORWARD_FAILURE_AT(ToConstImage(unique, out), kFile, 383);
    return STATUS_OK;
}

int ImageFactory::ToConstImage(IImage* image, IConstImage** out)
{
    QVL_CHECK_PRECOND_AT(image != nullptr, kFile, 393);
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 394);
    QVL_CHECK_PRECOND_AT(image->IsUnique(), kFile, 396);
    Image* own = dynamic_cast<Image*>(image);
    QVL_RETURN_FAIL_IF_NULL_AT(own, kFile, 401);
    try {
        Ref<IConstImage> created(new ConstImage(*own));
        *out = created.Detach();
    } catch (const std::bad_alloc&) {
        return STATUS_OUT_OF_MEMORY;
    }
    return STATUS_OK;
}

int ImageFactory::ToImage(IConstImage* image, IImage** out)
{
    QVL_CHECK_PRECOND_AT(image != nullptr, kFile, 422);
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 423);
    QVL_CHECK_PRECOND_AT(image->IsUnique(), kFile, 425);
    ConstImage* own = dynamic_cast<ConstImage*>(image);
    QVL_RETURN_FAIL_IF_NULL_AT(own, kFile, 430);
    try {
        Ref<IImage> created(new Image(*own));
        *out = created.Detach();
    } catch (const std::bad_alloc&) {
        return STATUS_OUT_OF_MEMORY;
    }
    return STATUS_OK;
}

}  // namespace qvl
