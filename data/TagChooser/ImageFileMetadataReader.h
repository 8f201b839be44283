// The per-frame metadata of an image set: frame n's map is the metadata
// stored in the set's n-th file, read through the image file utilities and
// kept until the reader is opened or closed again.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <vk/IMetadataReader.h>

#include <deque>

class CImageFileBasedMetadataReader : public vk::IMetadataReader1, public qvl::ObjectImpl {
public:
    // files: one qvl::IString path per frame.
    explicit CImageFileBasedMetadataReader(qvl::ICollection* files) : m_files(files) {}
    QVL_IMPLEMENT_OBJECT(CImageFileBasedMetadataReader)
    int QueryInterface(const char* id, void** out) override;

    // Open and Close forget the cached maps.
    int Open() override;
    int Reserved() override { return qvl::STATUS_NOT_SUPPORTED; }
    int GetFrameIndex(int* out) override;
    int SetFrameIndex(int index) override;
    int Close() override { return Open(); }
    // An image set has no movie metadata: null.
    int GetMovieMetadata(qvl::ISimpleMap** out) override;
    int GetFrameMetadata(qvl::ISimpleMap** out) override;

private:
    qvl::Ref<qvl::ICollection> m_files;
    std::deque<qvl::Ref<qvl::ISimpleMap>> m_cache;
    int m_frameIndex = 0;
};
