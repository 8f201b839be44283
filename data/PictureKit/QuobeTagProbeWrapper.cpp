/*
 * Forwards loading and metadata reads to one TagProbe client, taking the same mutex for both, so
 * that neither runs while another thread is using that client.
 */
#include "QuobeTagProbeWrapper.h"

namespace PictureKit {

QuobeTagProbeWrapper::QuobeTagProbeWrapper(const std::string& libraryFolder, const std::string& libraryName)
    : m_client(libraryFolder, libraryName)
{
}

int QuobeTagProbeWrapper::Initialize()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_client.Init();
}

int QuobeTagProbeWrapper::ReadMetadata(const char* fileName, qvl::ISimpleMap* map, const std::string& prefix)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_client.ParseInto(fileName, map, prefix);
}

}  // namespace PictureKit
