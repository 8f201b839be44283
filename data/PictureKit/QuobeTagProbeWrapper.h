// The Quobe reader: the device metadata of a file through the TagProbe
// library, bound at the first read.
#pragma once

#include <TagProbeClient.h>

#include <qvl/interfaces/ISimpleMap.h>

#include <mutex>
#include <string>

namespace PictureKit {

class QuobeTagProbeWrapper {
public:
    QuobeTagProbeWrapper(const std::string& libraryFolder, const std::string& libraryName);

    int Initialize();
    // Stores every pair under prefix + "\" + key.
    int ReadMetadata(const char* fileName, qvl::ISimpleMap* map, const std::string& prefix);

private:
    // Reads of several threads share the parser: one at a time.
    std::mutex m_lock;
    TagProbe::CTagProbeClient m_client;
};

}  // namespace PictureKit
