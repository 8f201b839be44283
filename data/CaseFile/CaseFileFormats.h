// The format identifiers of the project file objects, and how their writers
// and readers reach the saver and loader of the file in progress.
#pragma once

#include <qvl/interfaces/ISerializer.h>
#include <vk/ICaseFile.h>

class CCaseFileFormats {
public:
    enum Kind { Project, Folder, Link, Proxy };

    // The identifier as the deserializer of the kind gives it.
    static int FormatId(Kind kind, qvl::IString** out);

    static qvl::Ref<vk::ICaseFileSaverInternal> SaverOf(qvl::ISerializer* serializer);
    static qvl::Ref<vk::ICaseFileLoaderInternal> LoaderOf(qvl::IDeserializer* deserializer);

    static constexpr const char* kProjectFormat = "com.velquor.vk.CCaseFileFormat/1.0";
    static constexpr const char* kFolderFormat = "com.velquor.vk.CDataFolderFormat/1.0";
    static constexpr const char* kLinkFormat = "com.velquor.vk.CDataLinkFormat/1.0";
    static constexpr const char* kProxyFormat = "com.velquor.vk.CDataProxyFormat/1.0";
    static constexpr const char* kLoaderKey = "com.velquor.vk.CCaseFileLoader/1.0\\projectLoader";
    static constexpr const char* kSaverKey = "com.velquor.vk.CCaseFileSaver/1.0\\projectSaver";
    // Proxies of linked items that no folder of the project holds.
    static constexpr const char* kLinkedData = "linkedData";
};
