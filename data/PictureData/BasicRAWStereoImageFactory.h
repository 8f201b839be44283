// Makes stereo items of 16-bit pairs, each with a converter of its own; its imports also serve the items that the
// stereo image loader makes.
#pragma once

#include "RAWStereoImage.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>

namespace vk {

class CBasicRAWStereoImageFactory : public IStereoImageFactory,
                                    public qvl::IImportsContainer,
                                    public qvl::ObjectImpl,
                                    public qvl::ImportsContainerImpl<CBasicRAWStereoImageFactory>,
                                    public qvl::Singleton<CBasicRAWStereoImageFactory, IStereoImageFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CBasicRAWStereoImageFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CBasicRAWStereoImageFactory)
    QVL_CLASS_ID("com.velquor.vk.CBasicRAWStereoImageFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    // Named "Stereo Image".
    int CreateStereoImage(qvl::IConstImage* left, qvl::IConstImage* right, IStereoImage1** out) override;

    static qvl::Ref<CRAWStereoImage> Make(const char* name, qvl::IConstImage* left, qvl::IConstImage* right);
};

}  // namespace vk
