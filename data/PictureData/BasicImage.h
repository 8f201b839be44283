// A still image with 8-bit samples as a data item: a name, the file it came
// from, a metadata map, and the image itself, which it never changes.
#pragma once

#include "ItemBasics.h"

#include <vk/IData.h>
#include <vk/IMetadataContainer.h>
#include <vk/IPictureData.h>

#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>

namespace vk {

class CBasicImage : public IPictureData,
                    public IFileData,
                    public IMetadataContainer,
                    public qvl::IUserDataContainer,
                    public qvl::UserDataContainerImpl,
                    public qvl::ObjectImpl {
public:
    // metadata: the object's first, empty map; may be null.
    CBasicImage(qvl::IConstImage* image, qvl::ISimpleMap* metadata);

    QVL_IMPLEMENT_OBJECT(CBasicImage)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;
    QVL_IMPLEMENT_EVENT(IPictureData, UpdatedEvent, "Updated")
    QVL_IMPLEMENT_EVENT(IMetadataContainer, MetadataUpdatedEvent, "MetadataUpdated")
    PICTUREDATA_IMPLEMENT_ITEM("Mono")

    int GetImage(qvl::IConstImage** out) override { return HandOut(m_image.Get(), out); }
    int Update() override;

private:
    CItemBasics m_item;
    qvl::Ref<qvl::IConstImage> m_image;
};

}  // namespace vk
