// The Quobe metadata provider: the recording device's settings, read through
// the TagProbe library from the item text embedded in the movie, with the
// stereo playback settings that follow from them. It reads only.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IString.h>
#include <vk/IMetadataFactory.h>

#include <mutex>
#include <string>

namespace QuobeTags {

class CQuobeTagsFactory : public vk::IMetadataFactory1,
                          public qvl::IImportsContainer,
                          public qvl::ObjectImpl,
                          public qvl::Singleton<CQuobeTagsFactory, vk::IMetadataFactory1>,
                          public qvl::ImportsContainerImpl<CQuobeTagsFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CQuobeTagsFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CQuobeTagsFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateReader(const char* moviePath, vk::IMetadataReader1** out) override;
    // QuobeTags has no writer: -2.
    int CreateWriter(const char* moviePath, vk::IMetadataWriter3** out) override;
    int HasMetadata(const char* moviePath, bool* out) override;

    static qvl::Ref<qvl::IFactory> Maps() { return GetImport<qvl::IFactory>("Map"); }
    // The folder TagProbe is loaded from: the program's own unless set.
    static std::string LibraryFolder();
    static void SetLibraryFolder(const std::string& folder);
};

// Reads the movie's items under "Quobe/1.0\" and maps the device settings;
// 0 without a map for a movie that TagProbe cannot read.
int ReadQuobeMetadata(const char* path, qvl::ISimpleMap** out);

}  // namespace QuobeTags
