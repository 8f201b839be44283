// The Quobe reader: the device metadata of a file through the TagProbe
// library, bound at the first read.
#pragma once

#include "ITagProbe.h"
#include "NamedLibrary.h"

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <memory>
#include <mutex>
#include <string>

namespace PictureKit {

class QuobeTagProbeWrapper {
public:
    QuobeTagProbeWrapper(const std::string& libraryFolder, const std::string& libraryName);
    ~QuobeTagProbeWrapper();

    int Initialize();
    // Stores every pair under prefix + "\" + key.
    int ReadMetadata(const char* fileName, qvl::ISimpleMap* map, const std::string& prefix);

private:
    std::string m_folder;
    std::string m_name;
    // Reads of several threads share the parser: one at a time.
    std::mutex m_lock;
    qvl::Ref<ITagProbe> m_parser;
    std::unique_ptr<CNamedLibrary> m_library;
};

}  // namespace PictureKit
