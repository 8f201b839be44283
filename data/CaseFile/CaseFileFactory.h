// The plug-in's service object: creator of empty projects, folders and links,
// and holder of the imports that projects and folders reach through it.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ICaseFile.h>

class CCaseFileFactory : public vk::ICaseFileFactory,
                         public qvl::IImportsContainer,
                         public qvl::Singleton<CCaseFileFactory, vk::ICaseFileFactory>,
                         public qvl::ImportsContainerImpl<CCaseFileFactory>,
                         public qvl::QVLPluginImpl,
                         public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CCaseFileFactory)
    int SetImport(const char* property, qvl::IObject* object) override
    {
        if (property != nullptr && std::string(property) == "MenuItemFactory")
            m_hasMenuItemFactory = object != nullptr;
        return qvl::ImportsContainerImpl<CCaseFileFactory>::SetImport(property, object);
    }
    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    int OnShutdown() override { return qvl::STATUS_OK; }
    int ReleaseImports() override
    {
        m_hasMenuItemFactory = false;
        return qvl::ImportsContainerImpl<CCaseFileFactory>::ReleaseImports();
    }
    bool HasMenuItemFactory() const { return m_hasMenuItemFactory; }
    QVL_IMPLEMENT_QVLPLUGIN()
    QVL_CLASS_ID("com.velquor.vk.CCaseFileFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    int CreateProject(vk::ICaseFile** out) override;
    int CreateFolder(vk::IDataFolder** out) override;
    int CreateLink(vk::IDataLink** out) override;

    static qvl::Ref<qvl::ICollectionFactory> Collections()
    {
        return GetImport<qvl::ICollectionFactory>("CollectionFactory");
    }
    static qvl::Ref<qvl::IStringFactory> Strings() { return GetImport<qvl::IStringFactory>("StringFactory"); }
    static qvl::Ref<qvl::IVariantFactory> Variants() { return GetImport<qvl::IVariantFactory>("VariantFactory"); }
    // Optional: without it folders offer an empty menu.
    static qvl::Ref<qvl::IFactory> MenuItems();

    // A new empty collection from the "CollectionFactory" import, or null.
    static qvl::Ref<qvl::ICollection2> NewCollection();
    // A new empty collection from the given factory; null without one.
    static qvl::Ref<qvl::ICollection2> NewCollectionFrom(qvl::ICollectionFactory* factory);
    // A new string from the "StringFactory" import; the factory's result.
    static int NewString(const std::string& text, qvl::IString** out);

private:
    bool m_hasMenuItemFactory = false;
};
