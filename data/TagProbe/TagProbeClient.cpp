/*
 * Loads the parser library on demand, takes one parser object from it and copies that object's
 * table into a caller's map. Init resolves two entry points by name and checks the version before
 * it creates anything. ParseInto calls Init itself while there is no parser.
 */
#include "TagProbeClient.h"

#include <qvl/Result.h>

namespace TagProbe {

CTagProbeClient::CTagProbeClient(const std::string& folder, const std::string& fileName)
    : m_library(std::make_unique<qvl::CNamedLibrary>(folder, fileName))
{
}

CTagProbeClient::~CTagProbeClient()
{
    m_parser.Reset();
    m_library.reset();
}

int CTagProbeClient::Init()
{
    m_parser.Reset();
    if (!m_library->Load())
        return 0;
    auto version = reinterpret_cast<VersionFunction>(m_library->Symbol("GetDllVersion"));
    QVL_RETURN_FAIL_IF(version == nullptr);
    int major = 0, minor = 0;
    version(&major, &minor);
    QVL_RETURN_FAIL_IF(major > kLibraryMajorVersion);
    auto create = reinterpret_cast<CreateFunction>(m_library->Symbol("CreateObject"));
    QVL_RETURN_FAIL_IF(create == nullptr);
    qvl::Ref<qvl::IObjectBase> object(create());
    m_parser = qvl::QueryRef<ITagProbe2>(object.Get());
    QVL_RETURN_FAIL_IF(!m_parser);
    return 0;
}

int CTagProbeClient::ParseInto(const char* path, qvl::ISimpleMap* map, const std::string& prefix)
{
    if (!m_parser) {
        QVL_FORWARD_FAILURE(Init());
        // Init also returns 0 when the library did not load, so its success alone does not prove
        // that there is a parser.
        QVL_RETURN_FAIL_IF_NULL(m_parser.Get());
    }
    if (path == nullptr || map == nullptr || !m_parser->ParseFile(path))
        return -1;
    int count = 0;
    m_parser->GetCount(&count);
    for (unsigned i = 0; i < static_cast<unsigned>(count); ++i) {
        const char* key = m_parser->GetKey(i);
        const char* value = key != nullptr ? m_parser->GetValue(key) : nullptr;
        // With prefix "Tag", the key "Av" is stored under Tag\Av.
        if (value != nullptr)
            map->SetString((prefix + "\\" + key).c_str(), value);
    }
    return 0;
}

}  // namespace TagProbe
