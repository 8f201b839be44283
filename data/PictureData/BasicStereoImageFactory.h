// Makes stereo items of 8-bit pairs; its imports also serve the items that the
// stereo image loader makes.
#pragma once

#include "StereoImage.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>

namespace vk {

class CBasicStereoImageFactory : public IStereoImageFactory,
                                 public qvl::IImportsContainer,
                                 public qvl::ObjectImpl,
                                 public qvl::ImportsContainerImpl<CBasicStereoImageFactory>,
                                 public qvl::Singleton<CBasicStereoImageFactory, IStereoImageFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CBasicStereoImageFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CBasicStereoImageFactory)
    QVL_CLASS_ID("com.velquor.vk.CBasicStereoImageFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    // Named "Stereo Image".
    int CreateStereoImage(qvl::IConstImage* left, qvl::IConstImage* right, IStereoImage1** out) override;

    static qvl::Ref<CStereoImage> Make(const char* name, qvl::IConstImage* left, qvl::IConstImage* right);
};

}  // namespace vk
