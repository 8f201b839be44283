// An image with 16-bit samples shown through a RAW converter: the samples
// stay as read, the converter's last output is cached for display.
#pragma once

#include "ItemBasics.h"

#include <vk/IData.h>
#include <vk/IMetadataContainer.h>
#include <vk/IPictureData.h>
#include <vk/server/IRAWPictureData.h>

#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>

namespace vk {

class CBasicRAWImage : public IPictureData,
                       public IFileData,
                       public IMetadataContainer,
                       public server::IRAWPictureData,
                       public server::IImagePipeline,
                       public qvl::IUserDataContainer,
                       public qvl::UserDataContainerImpl,
                       public qvl::ObjectImpl {
public:
    // converter: this image's own converter, or null to show nothing until one is set.
    CBasicRAWImage(qvl::IConstImage* raw, qvl::ISimpleMap* metadata, IRawConverterAlgorithm* converter);

    QVL_IMPLEMENT_OBJECT(CBasicRAWImage)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;
    QVL_IMPLEMENT_EVENT(IPictureData, UpdatedEvent, "Updated")
    QVL_IMPLEMENT_EVENT(IMetadataContainer, MetadataUpdatedEvent, "MetadataUpdated")
    QVL_IMPLEMENT_EVENT(server::IImagePipeline, RawConverterUpdatedEvent, "RawConverterUpdated")
    QVL_IMPLEMENT_EVENT(server::IImagePipeline, EnhancerUpdatedEvent, "EnhancerUpdated")
    PICTUREDATA_IMPLEMENT_ITEM("Mono")

    // The cached display image; never converts.
    int GetImage(qvl::IConstImage** out) override { return HandOut(m_display.Get(), out); }
    int Update() override;
    int GetRawImage(qvl::IConstImage** out) override { return HandOut(m_raw.Get(), out); }

    int SetRawConverter(IRawConverterAlgorithm* converter) override;
    int GetRawConverter(IRawConverterAlgorithm** out) override;
    int SetEnhancer(qvl::IObject*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int GetEnhancer(qvl::IObject**) override { return qvl::STATUS_NOT_IMPLEMENTED; }

private:
    int Convert();
    void OnParamsUpdated(qvl::NotifyData&);

    // Released in the reverse order: the display image, the samples, then
    // the converter, whose connection goes with it.
    CItemBasics m_item;
    qvl::NotifyRef<IRawConverterAlgorithm> m_converter;
    qvl::Ref<qvl::IConstImage> m_raw;
    qvl::Ref<qvl::IConstImage> m_display;
};

}  // namespace vk
