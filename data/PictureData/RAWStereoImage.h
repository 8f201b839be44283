// A stereo pair with 16-bit samples: both halves are converted together by one
// RAW converter, and the converted pair is cached for display.
#pragma once

#include "ItemBasics.h"
#include "StereoImage.h"

#include <qvl/helpers/UserDataContainer.h>

#include <vk/server/IFramePileFactory.h>
#include <vk/server/IRAWPictureData.h>

#include <qvl/helpers/NotifyRef.h>

namespace vk {

class CRAWStereoImage : public IStereoImage1,
                        public IFileData,
                        public server::IImagePipeline,
                        public IMetadataContainer,
                        public server::IStereoRAWPictureData,
                        public qvl::IUserDataContainer,
                        public qvl::UserDataContainerImpl,
                        public qvl::ObjectImpl {
public:
    // converter may be null (nothing shown until one is set).
    CRAWStereoImage(const char* name, qvl::IConstImage* left, qvl::IConstImage* right, qvl::ISimpleMap* metadata,
                    IRawConverterAlgorithm* converter);

    QVL_IMPLEMENT_OBJECT(CRAWStereoImage)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;
    PICTUREDATA_IMPLEMENT_ITEM("Stereo")
    PICTUREDATA_IMPLEMENT_STEREO_DESCRIPTOR(m_leftDisplay)
    QVL_IMPLEMENT_EVENT(server::IImagePipeline, RawConverterUpdatedEvent, "RawConverterUpdated")
    QVL_IMPLEMENT_EVENT(server::IImagePipeline, EnhancerUpdatedEvent, "EnhancerUpdated")

    // The display pair; null until a conversion succeeded.
    int GetLeftImage(qvl::IConstImage** out) override;
    int GetRightImage(qvl::IConstImage** out) override;
    int GetLeftRawImage(qvl::IConstImage** out) override { return HandOut(m_leftRaw.Get(), out); }
    int GetRightRawImage(qvl::IConstImage** out) override { return HandOut(m_rightRaw.Get(), out); }

    int SetRawConverter(IRawConverterAlgorithm* converter) override;
    int GetRawConverter(IRawConverterAlgorithm** out) override;
    int SetEnhancer(qvl::IObject*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int GetEnhancer(qvl::IObject**) override { return qvl::STATUS_NOT_IMPLEMENTED; }

private:
    int ConvertPair();
    void OnParamsUpdated(qvl::NotifyData&);

    // Released in the reverse order: the samples, the display pair, then
    // the converter, whose connection goes with it.
    CItemBasics m_item;
    qvl::NotifyRef<IRawConverterAlgorithm> m_converter;
    qvl::Ref<qvl::IConstImage> m_leftDisplay;
    qvl::Ref<qvl::IConstImage> m_rightDisplay;
    qvl::Ref<qvl::IConstImage> m_leftRaw;
    qvl::Ref<qvl::IConstImage> m_rightRaw;
};

}  // namespace vk
