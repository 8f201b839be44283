// Makes RAW image items, each with a converter of its own; its imports also serve the items that the image
// loader makes.
#pragma once

#include "BasicRAWImage.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>

namespace vk {

class CBasicRAWImageFactory : public IPictureDataFactory,
                              public qvl::IImportsContainer,
                              public qvl::Singleton<CBasicRAWImageFactory, IPictureDataFactory>,
                              public qvl::ImportsContainerImpl<CBasicRAWImageFactory>,
                              public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CBasicRAWImageFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CBasicRAWImageFactory)
    QVL_CLASS_ID("com.velquor.vk.CBasicRAWImageFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    int CreatePictureData(qvl::IConstImage* image, IPictureData** out) override;

    // A new item over raw, with the factory's empty metadata map and a new default converter.
    static qvl::Ref<CBasicRAWImage> Make(qvl::IConstImage* raw);
};

}  // namespace vk
