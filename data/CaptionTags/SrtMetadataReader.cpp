#include "SrtMetadataReader.h"

#include "CaptionTagsFactory.h"
#include "SideFile.h"

#include <netvole/JsonEnvelope.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/SimpleMapOnly.h>

#include <unistd.h>

#include <vk/MetadataQueries.h>

namespace CaptionTags {

namespace {

// The member as a simple map, or none. The entry text comes from a file (or
// a movie's subtitle track) of any origin: only the simple map's own
// deserializer may run on it, whatever format the text names.
qvl::Ref<qvl::ISimpleMap> ReadMap(qvl::IDeserializer* deserializer, qvl::IDeserializable* maps, const char* name)
{
    qvl::Ref<qvl::CSimpleMapOnly> only(new qvl::CSimpleMapOnly(maps));
    qvl::Ref<qvl::IObject> object;
    if (deserializer->ReadObjectData(name, only.Get(), object.OutParam()) < 0)
        return qvl::Ref<qvl::ISimpleMap>();
    return qvl::QueryRef<qvl::ISimpleMap>(object.Get());
}

}  // namespace

bool CMetadataSRTReader::Open()
{
    // Only regular files: a FIFO named like a side file would block here.
    const int fd = FileSystem::OpenRegularFile(m_path);
    if (fd < 0)
        return false;
    ::close(fd);
    m_input.open(m_path, std::ios::in);
    if (!m_input.is_open())
        return false;
    ReadFrame(nullptr);
    m_frameIndex = 0;
    return true;
}

void CMetadataSRTReader::Close()
{
    if (m_input.is_open())
        m_input.close();
}

int CMetadataSRTReader::GetMovieMetadata(qvl::ISimpleMap** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::ISimpleMap>(m_movieMetadata).Detach();
    return 0;
}

int CMetadataSRTReader::ReadFrame(qvl::ISimpleMap** out)
{
    if (m_frameIndex < 0)
        return -1;
    const size_t index = static_cast<size_t>(m_frameIndex);
    if (index >= m_cache.size()) {
        if (!m_input.is_open())
            return -1;
        qvl::Ref<qvl::ISerializerFactory> serializers = CCaptionTagsFactory::Serializers();
        qvl::Ref<qvl::IStringFactory> strings = CCaptionTagsFactory::Strings();
        qvl::Ref<qvl::IDeserializable> maps = qvl::QueryRef<qvl::IDeserializable>(CCaptionTagsFactory::Maps().Get());
        QVL_RETURN_FAIL_IF_NULL(serializers.Get());
        QVL_RETURN_FAIL_IF_NULL(strings.Get());
        QVL_RETURN_FAIL_IF_NULL(maps.Get());
        qvl::Ref<qvl::IDeserializer> deserializer;
        serializers->CreateDeserializer(deserializer.OutParam());
        qvl::Ref<qvl::IStringDeserializer> textual = qvl::QueryRef<qvl::IStringDeserializer>(deserializer.Get());
        QVL_RETURN_FAIL_IF_NULL(textual.Get());
        while (index >= m_cache.size()) {
            SrtEntry entry;
            std::string document;
            const bool within = ReadEntry(m_input, entry, m_budget);
            // Nothing is left: the file has no entry for this frame.
            if (within && entry.timeLine.empty() && entry.text.empty() && m_input.eof())
                return -1;
            const uint64_t inflated = within && FindDocument(entry.text, &document)
                                          ? netvole::InflatedSize(document.data(), document.size())
                                          : 0;
            // A line past the cap, or a file that holds (or inflates to)
            // more than a side file may: the rest of it is not read.
            if (!within || inflated > m_budget) {
                m_input.close();
                QVL_RETURN_FAIL_IF(true);
            }
            m_budget -= static_cast<size_t>(inflated);
            // An entry without a document is malformed: it gives no frame.
            if (document.empty())
                return -1;
            qvl::Ref<qvl::IString> text;
            strings->CreateString(document.c_str(), text.OutParam());
            if (!text)
                return -1;
            textual->SetString(text.Get());
            // The members are read whether or not the text loaded: a read
            // without a loaded document gives no map.
            textual->Load();
            if (m_cache.empty())
                m_movieMetadata = ReadMap(deserializer.Get(), maps.Get(), "MovieMetadata");
            qvl::Ref<qvl::ISimpleMap> frame = ReadMap(deserializer.Get(), maps.Get(), "FrameMetadata");
            textual->Reset();
            m_cache.push_back(frame);
        }
    }
    // An entry whose document gives its frame no map (a document that does
    // not load, no "FrameMetadata", a member of another form) is a frame
    // without metadata: it is read as any frame, and hands out none.
    ++m_frameIndex;
    if (out != nullptr)
        *out = qvl::Ref<qvl::ISimpleMap>(m_cache[index]).Detach();
    return 1;
}

int CSRTMetadataReaderWrapper::QueryInterface(const char* id, void** out)
{
    return vk::QueryMetadataReader(this, id, out);
}

int CSRTMetadataReaderWrapper::Open()
{
    QVL_RETURN_FAIL_IF(!m_reader.Open());
    return 0;
}

int CSRTMetadataReaderWrapper::GetFrameIndex(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_FAIL_IF(m_reader.GetFrameIndex() < 0);
    *out = m_reader.GetFrameIndex();
    return 0;
}

int CSRTMetadataReaderWrapper::SetFrameIndex(int index)
{
    m_reader.SetFrameIndex(index);
    return 0;
}

int CSRTMetadataReaderWrapper::Close()
{
    m_reader.Close();
    return 0;
}

int CSRTMetadataReaderWrapper::GetMovieMetadata(qvl::ISimpleMap** out) { return m_reader.GetMovieMetadata(out); }

int CSRTMetadataReaderWrapper::GetFrameMetadata(qvl::ISimpleMap** out) { return m_reader.ReadFrame(out); }

}  // namespace CaptionTags
