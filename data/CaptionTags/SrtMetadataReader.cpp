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

// Notes whether the reader reached the member: the reader hands a member to
// the deserializer it is given only when the member holds a value, so a map
// that does not come back from a member that was reached is a member of
// another form.
class CReachedMember : public qvl::IDeserializable, public qvl::ObjectImpl {
public:
    explicit CReachedMember(qvl::IDeserializable* inner) : m_inner(inner) {}
    QVL_IMPLEMENT_OBJECT(CReachedMember)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this)});
    }
    int GetFormatId(qvl::IString** out) override { return m_inner->GetFormatId(out); }
    int Deserialize(qvl::IDeserializer* source, qvl::IObject** out) override
    {
        reached = true;
        return m_inner->Deserialize(source, out);
    }
    bool reached = false;

private:
    qvl::Ref<qvl::IDeserializable> m_inner;
};

// The member as a simple map, or none; *present tells whether the document
// held the member. The entry text comes from a file (or a movie's subtitle
// track) of any origin: only the simple map's own deserializer may run on
// it, whatever format the text names.
qvl::Ref<qvl::ISimpleMap> ReadMap(qvl::IDeserializer* deserializer, qvl::IDeserializable* maps, const char* name,
                                  bool* present)
{
    qvl::Ref<qvl::CSimpleMapOnly> only(new qvl::CSimpleMapOnly(maps));
    qvl::Ref<CReachedMember> member(new CReachedMember(only.Get()));
    qvl::Ref<qvl::IObject> object;
    const int read = deserializer->ReadObjectData(name, member.Get(), object.OutParam());
    *present = member->reached;
    if (read < 0)
        return qvl::Ref<qvl::ISimpleMap>();
    return qvl::QueryRef<qvl::ISimpleMap>(object.Get());
}

// What a metadata map is in a cue's JSON, for the log.
const char* const kMapForm =
    " (an object whose \"serid\" is \"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1\" and "
    "whose \"Values\" list keys and values in turn)";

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

void CMetadataSRTReader::LogCue(const SrtEntry& entry, const std::string& why) const
{
    QVL_LOG_WARN(CCaptionTagsFactory) << "Side file " << m_path << ": cue " << m_cuesRead << " (numbered "
                                      << entry.number << ") " << why;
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
            // Nothing is left: the file has no cue for this frame. Cues go by
            // their order alone, so a file written for other times than the
            // movie's frames runs out early; that is said once.
            if (within && entry.timeLine.empty() && entry.text.empty() && m_input.eof()) {
                if (!m_endLogged)
                    QVL_LOG_WARN(CCaptionTagsFactory)
                        << "Side file " << m_path << " has no cue for frame " << index << " (counted from 0): its "
                        << m_cuesRead << " cues give the first " << m_cache.size()
                        << " frames, one cue per frame in the order they stand; their numbers and times are not read";
                m_endLogged = true;
                return -1;
            }
            ++m_cuesRead;
            const uint64_t inflated = within && FindDocument(entry.text, &document)
                                          ? netvole::InflatedSize(document.data(), document.size())
                                          : 0;
            // A line past the cap, or a file that holds (or inflates to)
            // more than a side file may: the rest of it is not read.
            if (!within || inflated > m_budget) {
                m_input.close();
                QVL_LOG_WARN(CCaptionTagsFactory)
                    << "Side file " << m_path << " is read no further than cue " << m_cuesRead
                    << ": it has a line longer than " << (kMaxSideFileLineBytes >> 20) << " MiB or holds more than "
                    << (kMaxSideFileBytes >> 20) << " MiB of metadata";
                QVL_RETURN_FAIL_IF(true);
            }
            m_budget -= static_cast<size_t>(inflated);
            if (document.empty()) {
                LogCue(entry,
                       "holds no JSON document: the text after its number and time lines is one JSON object "
                       "whose \"FrameMetadata\" is the frame's metadata map; the cue gives no frame");
                return -1;
            }
            qvl::Ref<qvl::IString> text;
            strings->CreateString(document.c_str(), text.OutParam());
            if (!text)
                return -1;
            textual->SetString(text.Get());
            const bool loaded = textual->Load() >= 0;
            if (!loaded)
                LogCue(entry,
                       "is not JSON that can be read (or names a format version other than 1.0); its frame "
                       "has no metadata");
            // The members are read whether or not the text loaded: a read
            // without a loaded document gives no map.
            if (m_cache.empty()) {
                bool present = false;
                m_movieMetadata = ReadMap(deserializer.Get(), maps.Get(), "MovieMetadata", &present);
                if (present && !m_movieMetadata)
                    LogCue(entry, std::string("has a \"MovieMetadata\" that is not a metadata map") + kMapForm);
            }
            bool present = false;
            qvl::Ref<qvl::ISimpleMap> frame = ReadMap(deserializer.Get(), maps.Get(), "FrameMetadata", &present);
            if (loaded && !present)
                LogCue(entry,
                       "has no \"FrameMetadata\" member, which holds the frame's metadata map; its frame has "
                       "no metadata");
            else if (present && !frame)
                LogCue(entry, std::string("has a \"FrameMetadata\" that is not a metadata map") + kMapForm +
                                  "; its frame has no metadata");
            textual->Reset();
            m_cache.push_back(frame);
        }
    }
    if (out != nullptr)
        *out = qvl::Ref<qvl::ISimpleMap>(m_cache[index]).Detach();
    ++m_frameIndex;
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
