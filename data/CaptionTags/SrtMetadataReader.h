// The side-file reader: entry by entry on demand, every frame read kept, so
// that going back costs no file access.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/IMetadataReader.h>

#include "SideFile.h"

#include <deque>
#include <fstream>
#include <string>

namespace CaptionTags {

class CMetadataSRTReader {
public:
    explicit CMetadataSRTReader(std::string path) : m_path(std::move(path)) {}
    virtual ~CMetadataSRTReader() = default;

    bool Open();
    void Close();
    int GetFrameIndex() const { return m_frameIndex; }
    void SetFrameIndex(int index) { m_frameIndex = index; }
    virtual int GetMovieMetadata(qvl::ISimpleMap** out);
    // 1 with the frame's map, or none for an entry that gives its frame no
    // map, and the index one further; -1 for a negative index, a malformed
    // entry or the end of the file (the index stays).
    int ReadFrame(qvl::ISimpleMap** out);

private:
    std::deque<qvl::Ref<qvl::ISimpleMap>> m_cache;
    std::string m_path;
    int m_frameIndex = 0;
    std::ifstream m_input;
    // What the file may still make the reader hold (SideFile.h).
    size_t m_budget = kMaxSideFileBytes;
    qvl::Ref<qvl::ISimpleMap> m_movieMetadata;
};

class CSRTMetadataReaderWrapper : public vk::IMetadataReader1, public qvl::ObjectImpl {
public:
    explicit CSRTMetadataReaderWrapper(std::string path) : m_reader(std::move(path)) {}
    QVL_IMPLEMENT_OBJECT(CSRTMetadataReaderWrapper)
    int QueryInterface(const char* id, void** out) override;

    int Open() override;
    int Reserved() override { return qvl::STATUS_NOT_SUPPORTED; }
    int GetFrameIndex(int* out) override;
    int SetFrameIndex(int index) override;
    int Close() override;
    int GetMovieMetadata(qvl::ISimpleMap** out) override;
    int GetFrameMetadata(qvl::ISimpleMap** out) override;

private:
    CMetadataSRTReader m_reader;
};

}  // namespace CaptionTags
