/*
 * Collects the movie metadata in a map and writes one side-file entry for each frame. The setters
 * change only the map in memory; AddFrameMetadata serializes it along with the first frame, so
 * later changes to it do not reach the file. Open has to come before the first frame, and the
 * frame rate counts from the next entry on, since each time line is computed as it is written. The
 * wrapper turns the writer's bool results into status codes.
 */
#include "SrtMetadataWriter.h"

#include "CaptionTagsFactory.h"
#include "SideFile.h"

#include <vk/MetadataQueries.h>

namespace CaptionTags {

MetadataSRTWriter::MetadataSRTWriter(std::string path) : m_path(std::move(path))
{
    // Without the Map import, or when its object is no simple map, the member stays empty and the
    // setters fail until SetMovieMetadata supplies a map.
    if (qvl::Ref<qvl::IFactory> maps = CCaptionTagsFactory::Maps()) {
        qvl::Ref<qvl::IObject> object;
        maps->CreateObject(object.OutParam());
        m_movieMetadata = qvl::QueryRef<qvl::ISimpleMap>(object.Get());
    }
}

bool MetadataSRTWriter::Open()
{
    // Opening empties a side file that already exists.
    m_output.open(m_path, std::ios::out | std::ios::trunc);
    return m_output.is_open();
}

void MetadataSRTWriter::Close()
{
    if (m_output.is_open())
        m_output.close();
}

int MetadataSRTWriter::AddMetadata(const char* prefix, qvl::ISimpleMap* map)
{
    QVL_RETURN_FAIL_IF_NULL(m_movieMetadata.Get());
    QVL_RETURN_FAIL_IF_NULL(map);
    QVL_RETURN_FAIL_IF_NULL(prefix);
    qvl::Ref<qvl::ISimpleMapIterator> entry;
    QVL_FORWARD_FAILURE(map->GetIterator(entry.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(entry.Get());
    // With the prefix "a" the key "b" is stored as "a\b"; with an empty prefix the keys stay as
    // they are.
    const std::string head = *prefix != '\0' ? std::string(prefix) + "\\" : std::string();
    // Values are copied as strings, whatever type they were set with. A failing IsEnd ends the
    // loop like a real end.
    for (bool end = false; entry->IsEnd(&end) >= 0 && !end; entry->Next())
        m_movieMetadata->SetString((head + entry->GetKey()).c_str(), entry->GetValue());
    return 0;
}

int MetadataSRTWriter::SetDouble(const char* key, double value)
{
    QVL_RETURN_FAIL_IF_NULL(m_movieMetadata.Get());
    return m_movieMetadata->SetDouble(key, value);
}

int MetadataSRTWriter::SetInt(const char* key, int value)
{
    QVL_RETURN_FAIL_IF_NULL(m_movieMetadata.Get());
    return m_movieMetadata->SetInt(key, value);
}

int MetadataSRTWriter::SetString(const char* key, const char* value)
{
    QVL_RETURN_FAIL_IF_NULL(m_movieMetadata.Get());
    return m_movieMetadata->SetString(key, value);
}

int MetadataSRTWriter::SetMovieMetadata(qvl::ISimpleMap* map)
{
    QVL_RETURN_EPOINTER_IF_NULL(map);
    // The map is shared, not copied: values set before are dropped, and later setters write into
    // the caller's map.
    m_movieMetadata = map;
    return 0;
}

int MetadataSRTWriter::SetFrameRate(int framesPerSecond)
{
    // A rate of 0 is accepted here, because TimeLine treats it as 1.
    m_frameRate = static_cast<unsigned>(framesPerSecond);
    return 0;
}

int MetadataSRTWriter::AddFrameMetadata(qvl::ISimpleMap* map)
{
    if (map == nullptr)
        return -1;
    // Nothing can be written without an open file; saying so keeps the
    // caller from believing its movie entry is stored.
    QVL_RETURN_FAIL_IF(!m_output.is_open());
    qvl::Ref<qvl::ISerializerFactory> serializers = CCaptionTagsFactory::Serializers();
    QVL_RETURN_FAIL_IF_NULL(serializers.Get());
    qvl::Ref<qvl::ISerializer> serializer;
    QVL_FORWARD_FAILURE(serializers->CreateSerializer(serializer.OutParam()));
    // Compression is optional: a serializer without this interface is used with its own settings.
    if (qvl::Ref<qvl::ICompessableSerializer> envelope = qvl::QueryRef<qvl::ICompessableSerializer>(serializer.Get())) {
        envelope->SetCompressed(true);
        envelope->SetEncrypted(false);
    }
    qvl::Ref<qvl::IStringSerializer> textual = qvl::QueryRef<qvl::IStringSerializer>(serializer.Get());
    QVL_RETURN_FAIL_IF_NULL(textual.Get());
    textual->BeginDocument();
    // The count rises only once the text exists, so if serializing the first frame fails, the next
    // call still includes the movie metadata.
    if (m_entryCount == 0 && m_movieMetadata)
        serializer->WriteObject("MovieMetadata", m_movieMetadata.Get());
    serializer->WriteObject("FrameMetadata", map);
    textual->Finish();
    qvl::Ref<qvl::IString> text;
    textual->GetString(text.OutParam());
    QVL_RETURN_FAIL_IF(!text || text->GetString() == nullptr);
    // Times count from 0 and number lines from 1: the first entry is number 1 and starts at
    // 00:00:00,000.
    const int frame = m_entryCount++;
    m_output << m_entryCount << "\r\n" << std::flush;
    m_output << TimeLine(frame, m_frameRate) << "\r\n" << std::flush;
    m_output << text->GetString() << "\r\n" << std::flush;
    // The empty line is what ends the entry for ReadEntry.
    m_output << "\r\n" << std::flush;
    // The stream keeps its error state, so this one test covers all the writes above.
    QVL_RETURN_FAIL_IF(!m_output.good());
    return 0;
}

int CSRTMetadataWriterWrapper::QueryInterface(const char* id, void** out)
{
    return vk::QueryMetadataWriter(this, id, out);
}

int CSRTMetadataWriterWrapper::Open()
{
    QVL_RETURN_FAIL_IF(!m_writer.Open());
    return 0;
}

int CSRTMetadataWriterWrapper::Close()
{
    m_writer.Close();
    return 0;
}

}  // namespace CaptionTags
