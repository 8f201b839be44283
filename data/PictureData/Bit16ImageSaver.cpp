#include "Bit16ImageSaver.h"

#include "ItemFiles.h"

#include <vk/server/IRAWPictureData.h>

namespace vk {

int C16bitImageSaver::SaveData(const char* path, IData* data)
{
    QVL_CHECK_PRECOND(path != nullptr);
    qvl::Ref<server::IRAWPictureData> picture = qvl::QueryRef<server::IRAWPictureData>(data);
    QVL_CHECK_PRECOND(picture);
    qvl::Ref<PictureKit::IPictureKit2> kit = GetImport<PictureKit::IPictureKit2>("ImageUtils");
    QVL_RETURN_FAIL_IF_NULL(kit.Get());
    qvl::Ref<qvl::IConstImage> image;
    picture->GetRawImage(image.OutParam());
    QVL_FORWARD_FAILURE(kit->WriteImage(path, image.Get(), 95));
    // The picture stays written when its metadata cannot follow it.
    QVL_FORWARD_FAILURE(WriteItemMetadata(kit.Get(), path, data, true, false, ""));
    return qvl::STATUS_OK;
}

}  // namespace vk
