/*
 * Writes the raw halves of a stereo item side by side into one picture file and then adds the
 * item's metadata to that file. The item must answer IStereoRAWPictureData; a plain 8-bit pair
 * does not and is refused before anything is written.
 */
#include "StereoImage16BitSaver.h"

#include "ItemFiles.h"

#include <vk/server/IRAWPictureData.h>

namespace vk {

int CStereoImage16BitSaver::SaveData(const char* path, IData* data)
{
    QVL_CHECK_PRECOND(path != nullptr);
    qvl::Ref<server::IStereoRAWPictureData> pair = qvl::QueryRef<server::IStereoRAWPictureData>(data);
    QVL_CHECK_PRECOND(pair);
    qvl::Ref<PictureKit::IPictureKit> kit = GetImport<PictureKit::IPictureKit>("ImageUtils");
    QVL_RETURN_FAIL_IF_NULL(kit.Get());
    qvl::Ref<qvl::IConstImage> left, right;
    QVL_FORWARD_FAILURE(pair->GetLeftRawImage(left.OutParam()));
    QVL_FORWARD_FAILURE(pair->GetRightRawImage(right.OutParam()));
    QVL_FORWARD_FAILURE(kit->WriteSideBySideImage(path, left.Get(), right.Get(), 95));
    // The picture stays written when its metadata cannot follow it.
    QVL_FORWARD_FAILURE(WriteItemMetadata(kit.Get(), path, data));
    return qvl::STATUS_OK;
}

}  // namespace vk
