// Saves a markup data item as a ".qvlmkp" file: the JSON serializer's
// envelope, uncompressed, with the item as the member "data".
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/ILoaders.h>

#include <string>

class C2DContourSaver : public vk::IDataSaver,
                        public qvl::IImportsContainer,
                        public qvl::IQVLPlugin,
                        public qvl::QVLPluginImpl,
                        public qvl::Singleton<C2DContourSaver, vk::IDataSaver>,
                        public qvl::ImportsContainerImpl<C2DContourSaver>,
                        public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(C2DContourSaver)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(C2DContourSaver)
    QVL_IMPLEMENT_QVLPLUGIN()
    QVL_CLASS_ID("com.velquor.vk.C2dContourJSONSaver/1.0")
    int QueryInterface(const char* id, void** out) override;

    // The file at the path is replaced only once the whole text is on disk;
    // a failed save leaves an earlier markup file as it was.
    int SaveData(const char* path, vk::IData* data) override;

    // Writes the text beside the path and renames it over the path; a link
    // at the path stays and its target is replaced. -9 on failure.
    static int ReplaceFile(const std::string& path, const std::string& text);
};
