/*
 * Turns one side-by-side picture file into a stereo item and writes such an item back. Loading
 * splits the file into two images, freezes both into constant ones, picks the kind of item by the
 * sample width and then adds file name and metadata. The result is handed over at the very end, so
 * a failure at an earlier step leaves the caller's pointer as it was. Both directions look up the
 * image utilities in the loader's imports, which have to be set beforehand.
 */
#include "StereoImageLoader.h"

#include "BasicRAWStereoImageFactory.h"
#include "BasicStereoImageFactory.h"
#include "ItemFiles.h"

namespace vk {

int CStereoImageLoader::LoadData(const char* path, IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<PictureKit::IPictureKit> kit = GetImport<PictureKit::IPictureKit>("ImageUtils");
    qvl::Ref<qvl::IImageFactory> factory = GetImport<qvl::IImageFactory>("Image");
    QVL_RETURN_FAIL_IF_NULL(kit.Get());
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    qvl::Ref<qvl::IImage> readLeft, readRight;
    QVL_FORWARD_FAILURE(
        kit->ReadSideBySideImage(path, readLeft.OutParam(), readRight.OutParam(), qvl::IF_RGB, qvl::IO_BOTTOMLEFT));
    qvl::Ref<qvl::IConstImage> left, right;
    // The first failure is kept: the right half is not tried when the left one could not be
    // frozen.
    int frozen = FreezeImage(factory.Get(), readLeft, &left);
    if (frozen >= 0)
        frozen = FreezeImage(factory.Get(), readRight, &right);
    if (frozen < 0)
        return frozen;
    const std::string name = LastElement(path);
    qvl::Ref<IFileData> data;
    // The left half decides for both: 8-bit samples make a plain pair, 16-bit ones a raw pair, and
    // other samples fail.
    if (left->GetRepres() == qvl::IR_8U)
        data = CBasicStereoImageFactory::Make(name.c_str(), left.Get(), right.Get()).Get();
    else if (left->GetRepres() == qvl::IR_16U)
        data = CBasicRAWStereoImageFactory::Make(name.c_str(), left.Get(), right.Get()).Get();
    else
        return qvl::STATUS_FAIL;
    data->SetFileName(path);
    QVL_FORWARD_FAILURE(ReadItemMetadata(kit.Get(), path, data.Get()));
    *out = data.Detach();
    return qvl::STATUS_OK;
}

int CStereoImageLoader::SaveData(const char* path, IData* data)
{
    QVL_CHECK_PRECOND(path != nullptr);
    qvl::Ref<IStereoImage> pair = qvl::QueryRef<IStereoImage>(data);
    QVL_CHECK_PRECOND(pair);
    qvl::Ref<PictureKit::IPictureKit> kit = GetImport<PictureKit::IPictureKit>("ImageUtils");
    QVL_RETURN_FAIL_IF_NULL(kit.Get());
    qvl::Ref<qvl::IConstImage> left, right;
    QVL_FORWARD_FAILURE(pair->GetLeftImage(left.OutParam()));
    QVL_FORWARD_FAILURE(pair->GetRightImage(right.OutParam()));
    QVL_FORWARD_FAILURE(kit->WriteSideBySideImage(path, left.Get(), right.Get(), 95));
    // The picture stays written when its metadata cannot follow it.
    QVL_FORWARD_FAILURE(WriteItemMetadata(kit.Get(), path, data));
    return qvl::STATUS_OK;
}

}  // namespace vk
