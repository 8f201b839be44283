// The loader export of ClipSource. Its one instance is also the import
// container of the whole plug-in: the video objects, their sources, the
// controller and the reader reach the logger and the factories through the
// accessors below, so every log entry of the video code names this export.
#pragma once

#include <vk/ILoaders.h>

#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/ILogger.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/IString.h>
#include <qvl/interfaces/IVariant.h>

#include <atomic>

namespace vk {

class CVideoDataLoader : public IMultiDataLoader2,
                         public IDataLoader3,
                         public qvl::IConfigurable,
                         public qvl::IImportsContainer,
                         public qvl::ImportsContainerImpl<CVideoDataLoader>,
                         public qvl::ConfigurableImpl<CVideoDataLoader>,
                         public qvl::Singleton<CVideoDataLoader, IMultiDataLoader2>,
                         public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoDataLoader)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVideoDataLoader)
    QVL_IMPLEMENT_CONFIGURABLE(CVideoDataLoader)
    QVL_CLASS_ID("com.velquor.vk.CVideoDataLoader/1.0")

    int QueryInterface(const char* id, void** out) override;
    int OnConfigChanged(qvl::IConfig* config) override;

    // Loading (defined beside the loading code).
    int LoadData(const char* path, IData** out) override;
    int LoadDataWithOptions(const char* path, qvl::IObject* options, IData** out) override;
    int LoadMultiData(qvl::ICollection* paths, IData** out) override;

    bool ToProfile() const { return m_toProfile.load(); }
    // The flag of the one instance; false before the library made it.
    static bool Profiling();

    // The plug-in's imports, by property; null (after the accessor's line)
    // while they are not wired.
    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }
    static qvl::Ref<qvl::IStringFactory> Strings() { return GetImport<qvl::IStringFactory>("StringFactory"); }
    static qvl::Ref<qvl::ICollectionFactory> Collections()
    {
        return GetImport<qvl::ICollectionFactory>("CollectionFactory");
    }
    static qvl::Ref<qvl::IVariantFactory> Variants() { return GetImport<qvl::IVariantFactory>("VariantFactory"); }
    static qvl::Ref<qvl::IFactory> SimpleMaps() { return GetImport<qvl::IFactory>("SimpleMapFactory"); }
    static qvl::Ref<qvl::IImageFactory> Images() { return GetImport<qvl::IImageFactory>("ImageFactory"); }

private:
    std::atomic<bool> m_toProfile{false};
};

}  // namespace vk
