/*
 * Keeps one movie map for repeat requests, while frame maps are built on demand by the object that
 * the factory's Maps() supplies. The frame index is only stored and read back; it selects neither
 * map. Both getters give the caller its own reference.
 */
#include "QuobeMetadataReader.h"

#include "QuobeTagsFactory.h"

#include <vk/MetadataQueries.h>

namespace QuobeTags {

int CQuobeMetadataReader::QueryInterface(const char* id, void** out) { return vk::QueryMetadataReader(this, id, out); }

int CQuobeMetadataReader::GetFrameIndex(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_frameIndex;
    return 0;
}

int CQuobeMetadataReader::SetFrameIndex(int index)
{
    m_frameIndex = index;
    return 0;
}

int CQuobeMetadataReader::GetMovieMetadata(qvl::ISimpleMap** out)
{
    if (!m_metadataRead) {
        // Set before the read so that a failure is not retried; later calls return the pointer
        // error if no map was left.
        m_metadataRead = true;
        m_movieMetadata.Reset();
        QVL_FORWARD_FAILURE(ReadQuobeMetadata(m_moviePath.c_str(), m_movieMetadata.OutParam()));
    }
    QVL_RETURN_EPOINTER_IF_NULL(m_movieMetadata.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::ISimpleMap>(m_movieMetadata).Detach();
    return 0;
}

int CQuobeMetadataReader::GetFrameMetadata(qvl::ISimpleMap** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    qvl::Ref<qvl::IFactory> maps = CQuobeTagsFactory::Maps();
    qvl::Ref<qvl::IObject> object;
    if (maps)
        maps->CreateObject(object.OutParam());
    qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL(map.Get());
    *out = map.Detach();
    return 0;
}

}  // namespace QuobeTags
