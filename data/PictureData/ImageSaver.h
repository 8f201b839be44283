// Writes the image of an image data item as jpg, tif, png or bmp.
#pragma once

#include <vk/IData.h>
#include <vk/ILoaders.h>

#include <PictureKit/IPictureKit.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>

namespace vk {

class CImageSaver : public IDataSaver,
                    public qvl::IImportsContainer,
                    public qvl::Singleton<CImageSaver, IDataSaver>,
                    public qvl::ImportsContainerImpl<CImageSaver>,
                    public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CImageSaver)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CImageSaver)
    QVL_CLASS_ID("com.velquor.vk.CImageSaver/1.0")
    int QueryInterface(const char* id, void** out) override;

    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }

    int SaveData(const char* path, IData* data) override;
};

}  // namespace vk
