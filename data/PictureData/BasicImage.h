// A still image with 8-bit samples as a data item: a name, the file it came
// from, a metadata map, and the image itself, which it never changes.
#pragma once

#include <vk/IData.h>
#include <vk/IMetadataContainer.h>
#include <vk/IPictureData.h>

#include <qvl/Helpers/Ref.h>
#include <qvl/ObjectImpl.h>

#include <string>

namespace vk {

class CBasicImage : public IPictureData, public IFileData, public IMetadataContainer, public qvl::ObjectImpl {
public:
    // metadata: the object's first, empty map; may be null.
    CBasicImage(qvl::IConstImage* image, qvl::ISimpleMap* metadata);

    QVL_IMPLEMENT_OBJECT(CBasicImage)
    int QueryInterface(const char* id, void** out) override;
    QVL_IMPLEMENT_EVENT(IPictureData, UpdatedEvent, "Updated")
    QVL_IMPLEMENT_EVENT(IMetadataContainer, MetadataUpdatedEvent, "MetadataUpdated")

    int GetImage(qvl::IConstImage** out) override;
    int Update() override;

    int GetName(qvl::IString** out) override;
    int SetName(const char* name) override;
    int GetType(qvl::IString** out) override;
    int HasFileName(bool* out) override;
    int GetFileName(qvl::IString** out) override;
    int SetFileName(const char* path) override;

    int GetMetadata(qvl::ISimpleMap** out) override;
    int NotifyMetadataUpdated() override;
    int SetMetadata(qvl::ISimpleMap* map) override;

private:
    qvl::Ref<qvl::IConstImage> m_image;
    qvl::Ref<qvl::ISimpleMap> m_metadata;
    std::string m_name = "Image";
    std::string m_fileName;
    bool m_hasFileName = false;
};

}  // namespace vk
