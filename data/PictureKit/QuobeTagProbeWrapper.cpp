#include "QuobeTagProbeWrapper.h"

#include <qvl/Result.h>

namespace PictureKit {

namespace {
constexpr const char* kFile = "Src/QuobeTagProbeWrapper";
constexpr int kMaxMajorVersion = 3;
}  // namespace

QuobeTagProbeWrapper::QuobeTagProbeWrapper(const std::string& libraryFolder, const std::string& libraryName)
    : m_folder(libraryFolder), m_name(libraryName)
{
}

QuobeTagProbeWrapper::~QuobeTagProbeWrapper()
{
    m_parser = nullptr;
    m_library.reset();
}

int QuobeTagProbeWrapper::Initialize()
{
    m_parser = nullptr;
    m_library = std::make_unique<CNamedLibrary>(m_folder, m_name);
    if (!m_library->Load())
        return 0;  // the library is optional: no parser
    auto version = reinterpret_cast<TagProbeVersionFn>(m_library->Symbol("GetDllVersion"));
    QVL_RETURN_FAIL_IF_AT(version == nullptr, kFile, 41);
    int major = 0, minor = 0;
    version(&major, &minor);
    QVL_RETURN_FAIL_IF_AT(major > kMaxMajorVersion, kFile, 45);
    auto create = reinterpret_cast<TagProbeCreateFn>(m_library->Symbol("CreateObject"));
    QVL_RETURN_FAIL_IF_AT(create == nullptr, kFile, 47);
    qvl::IObjectBase* object = create();
    QVL_RETURN_FAIL_IF_AT(object == nullptr, kFile, 49);
    qvl::Ref<qvl::IObjectBase> held(object);
    qvl::Ref<ITagProbe> parser = qvl::QueryRef<ITagProbe>(held.Get());
    QVL_RETURN_FAIL_IF_AT(!parser, kFile, 52);
    m_parser = parser;
    return 0;
}

int QuobeTagProbeWrapper::ReadMetadata(const char* fileName, qvl::ISimpleMap* map, const std::string& prefix)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_parser)
        QVL_FORWARD_FAILURE_AT(Initialize(), kFile, 61);
    QVL_RETURN_FAIL_IF_NULL_AT(m_parser.Get(), kFile, 62);
    if (fileName == nullptr || map == nullptr || !m_parser->ParseFile(fileName))
        return -1;
    int count = 0;
    if (!m_parser->GetCount(&count))
        return -1;
    for (int i = 0; i < count; ++i) {
        const char* key = m_parser->GetKey(unsigned(i));
        const char* value = key != nullptr ? m_parser->GetValue(key) : nullptr;
        if (value != nullptr)
            map->SetString((prefix + "\\" + key).c_str(), value);
    }
    return 0;
}

}  // namespace PictureKit
