// Loads ".qvlmkp" markup files: the document is checked to name only markup
// classes, then rebuilt through the deserializers of its formats.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/ILoaders.h>

// Declares the plug-in class that reads a markup file into a data item. It is one singleton object
// behind three interfaces: the loader, the plug-in and the container for its imports.
// QueryInterface hands out whichever is asked for, and both load entry points end in LoadData.
class C2DContourLoader : public vk::IDataLoader3,
                         public qvl::IImportsContainer,
                         public qvl::IQVLPlugin,
                         public qvl::QVLPluginImpl,
                         public qvl::Singleton<C2DContourLoader, vk::IDataLoader3>,
                         public qvl::ImportsContainerImpl<C2DContourLoader>,
                         public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(C2DContourLoader)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(C2DContourLoader)
    QVL_IMPLEMENT_QVLPLUGIN()
    QVL_CLASS_ID("com.velquor.vk.C2dContourJSONLoader/1.0")
    int QueryInterface(const char* id, void** out) override;

    int LoadData(const char* path, vk::IData** out) override;
    // The options are not looked at, so null options and filled ones give the same result.
    int LoadDataWithOptions(const char* path, qvl::IObject* options, vk::IData** out) override
    {
        return LoadData(path, out);
    }
};
