/*
 * Serves the metadata of an image set frame by frame: GetFrameMetadata takes the map at the
 * current index from the cache, or reads the file through the image kit and stores the result,
 * then moves the index on. SetFrameIndex accepts any number, so a bad index shows only at the next
 * read. Open empties the cache and returns to frame 0.
 */
#include "ImageFileMetadataReader.h"

#include "TagChooser.h"

#include <PictureKit/IPictureKit.h>
#include <qvl/interfaces/IString.h>
#include <vk/MetadataQueries.h>

int CImageFileBasedMetadataReader::QueryInterface(const char* id, void** out)
{
    return vk::QueryMetadataReader(this, id, out);
}

int CImageFileBasedMetadataReader::Open()
{
    m_cache.clear();
    m_frameIndex = 0;
    return 0;
}

int CImageFileBasedMetadataReader::GetFrameIndex(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_frameIndex;
    return 0;
}

int CImageFileBasedMetadataReader::SetFrameIndex(int index)
{
    m_frameIndex = index;
    return 0;
}

int CImageFileBasedMetadataReader::GetMovieMetadata(qvl::ISimpleMap** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = nullptr;
    return 0;
}

int CImageFileBasedMetadataReader::GetFrameMetadata(qvl::ISimpleMap** out)
{
    const int index = m_frameIndex;
    // A null slot counts as unread, be it a gap or a file that gave no map; such a file is read
    // again on each visit.
    if (index >= 0 && static_cast<size_t>(index) < m_cache.size() && m_cache[static_cast<size_t>(index)]) {
        if (out != nullptr)
            *out = qvl::Ref<qvl::ISimpleMap>(m_cache[static_cast<size_t>(index)]).Detach();
        ++m_frameIndex;
        return 0;
    }
    // An index outside the set, a negative one included, is the collection's
    // to refuse.
    if (!m_files)
        return qvl::STATUS_FAIL;
    qvl::Ref<qvl::IObject> item;
    if (m_files->GetItem(index, item.OutParam()) < 0)
        return qvl::STATUS_FAIL;
    qvl::Ref<qvl::IString> path = qvl::QueryRef<qvl::IString>(item.Get());
    if (!path || path->GetString() == nullptr)
        return qvl::STATUS_FAIL;
    qvl::Ref<PictureKit::IPictureKit> kit = CTagChooser::GetImport<PictureKit::IPictureKit>("ImageUtils");
    QVL_RETURN_FAIL_IF_NULL(kit.Get());
    qvl::Ref<qvl::ISimpleMap> map;
    QVL_FORWARD_FAILURE(kit->ReadImageMetadata(path->GetString(), map.OutParam()));
    // Frames may be read in any order: reading frame 5 first gives six slots, with 0 to 4 null.
    if (m_cache.size() <= static_cast<size_t>(index))
        m_cache.resize(static_cast<size_t>(index) + 1);
    m_cache[static_cast<size_t>(index)] = map;
    if (out != nullptr)
        *out = map.Detach();
    // Reached only on success, so after a failure the same frame is tried again.
    ++m_frameIndex;
    return 0;
}
