// Opens and writes side-by-side stereo files (jps, pns) as stereo image items.
#pragma once

#include <vk/IData.h>
#include <vk/ILoaders.h>

#include <PictureKit/IPictureKit.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>

namespace vk {

// One singleton both loads and saves. It answers the first loader generation; its query table has
// no entry for the second one. Its imports are set from outside and read through the static
// GetImport.
class CStereoImageLoader : public IDataLoader,
                           public qvl::IImportsContainer,
                           public qvl::Singleton<CStereoImageLoader, IDataLoader>,
                           public qvl::ImportsContainerImpl<CStereoImageLoader>,
                           public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStereoImageLoader)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CStereoImageLoader)
    QVL_CLASS_ID("com.velquor.vk.CStereoImageLoader/1.0")
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IDataLoader>(IDataLoader::IID(), this),
                                    qvl::QueryPart<IDataLoader>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IDataLoader>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
    }

    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }

    int LoadData(const char* path, IData** out) override;
    // Writes the halves that GetLeftImage and GetRightImage hand out, so a raw pair is saved as
    // its converted display pair. Its 16-bit samples reach a file through CStereoImage16BitSaver
    // instead.
    int SaveData(const char* path, IData* data) override;
};

}  // namespace vk
