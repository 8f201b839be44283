// Opens jpg, tif, png, Camera Raw and bmp files as image data items.
#pragma once

#include <vk/IData.h>
#include <vk/ILoaders.h>

#include <PictureKit/IPictureKit.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>

namespace vk {

class CImageLoader : public IDataLoader2,
                     public qvl::IImportsContainer,
                     public qvl::Singleton<CImageLoader, IDataLoader2>,
                     public qvl::ImportsContainerImpl<CImageLoader>,
                     public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CImageLoader)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CImageLoader)
    QVL_CLASS_ID("com.velquor.vk.CImageLoader/1.0")
    int QueryInterface(const char* id, void** out) override;

    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }

    int LoadData(const char* path, IData** out) override;
};

}  // namespace vk
