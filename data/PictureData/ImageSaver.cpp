#include "ImageSaver.h"

#include "ItemFiles.h"

#include <vk/IPictureData.h>

namespace vk {

int CImageSaver::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IDataSaver>(IDataSaver::IID(), this), qvl::QueryPart<IDataSaver>(qvl::IObject::IID(), this),
         qvl::QueryPart<IDataSaver>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CImageSaver::SaveData(const char* path, IData* data)
{
    QVL_CHECK_PRECOND(path != nullptr);
    qvl::Ref<IPictureData> picture = qvl::QueryRef<IPictureData>(data);
    QVL_CHECK_PRECOND(picture);
    qvl::Ref<PictureKit::IPictureKit2> kit = GetImport<PictureKit::IPictureKit2>("ImageUtils");
    QVL_RETURN_FAIL_IF_NULL(kit.Get());
    qvl::Ref<qvl::IConstImage> image;
    picture->GetImage(image.OutParam());
    QVL_FORWARD_FAILURE(kit->WriteImage(path, image.Get(), 95));
    // The picture stays written when its metadata cannot follow it.
    QVL_FORWARD_FAILURE(WriteItemMetadata(kit.Get(), path, data, true, false, ""));
    return qvl::STATUS_OK;
}

}  // namespace vk
