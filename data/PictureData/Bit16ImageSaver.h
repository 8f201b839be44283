// Writes the 16-bit samples of a RAW image item, as png.
#pragma once

#include <vk/IData.h>
#include <vk/ILoaders.h>

#include <PictureKit/IPictureKit.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>

namespace vk {

class C16bitImageSaver : public IDataSaver,
                         public qvl::IImportsContainer,
                         public qvl::Singleton<C16bitImageSaver, IDataSaver>,
                         public qvl::ImportsContainerImpl<C16bitImageSaver>,
                         public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(C16bitImageSaver)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(C16bitImageSaver)
    QVL_CLASS_ID("com.velquor.vk.C16bitImageSaver/1.0")
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<IDataSaver>(IDataSaver::IID(), this), qvl::QueryPart<IDataSaver>(qvl::IObject::IID(), this),
             qvl::QueryPart<IDataSaver>(qvl::IObjectBase::IID(), this),
             qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
    }

    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }

    int SaveData(const char* path, IData* data) override;
};

}  // namespace vk
