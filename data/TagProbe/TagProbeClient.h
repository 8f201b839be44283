// The TagProbe library as its callers use it: loaded by absolute path from
// the program's folder, refused above major version 3, one parser object
// whose table is copied into a simple map.
#pragma once

#include <TagProbe/ITagProbe.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/utils/NamedLibrary.h>

#include <memory>
#include <string>

namespace TagProbe {

constexpr const char* kLibraryFileName = "libTagProbe.so";

class CTagProbeClient {
public:
    explicit CTagProbeClient(const std::string& folder, const std::string& fileName = kLibraryFileName);
    // The parser goes before the library that holds its code.
    ~CTagProbeClient();
    CTagProbeClient(const CTagProbeClient&) = delete;
    CTagProbeClient& operator=(const CTagProbeClient&) = delete;

    // 0 with a parser; 0 without one when the library is missing; -1 for a
    // library of a newer major version or without its entry points.
    int Init();
    ITagProbe2* Parser() const { return m_parser.Get(); }
    // Parses the file and stores every pair under prefix + "\" + key: -1
    // when there is no parser or the file gives no metadata.
    int ParseInto(const char* path, qvl::ISimpleMap* map, const std::string& prefix);

private:
    std::unique_ptr<qvl::CNamedLibrary> m_library;
    qvl::Ref<ITagProbe2> m_parser;
};

}  // namespace TagProbe
