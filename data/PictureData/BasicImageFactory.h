// Makes plain image items; its imports also serve the items that the image
// loader makes.
#pragma once

#include "BasicImage.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>

namespace vk {

class CBasicImageFactory : public IPictureDataFactory,
                           public qvl::IImportsContainer,
                           public qvl::Singleton<CBasicImageFactory, IPictureDataFactory>,
                           public qvl::ImportsContainerImpl<CBasicImageFactory>,
                           public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CBasicImageFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CBasicImageFactory)
    QVL_CLASS_ID("com.velquor.vk.CBasicImageFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    int CreatePictureData(qvl::IConstImage* image, IPictureData** out) override;

    // A new item over image, with the factory's empty metadata map.
    static qvl::Ref<CBasicImage> Make(qvl::IConstImage* image);
};

}  // namespace vk
