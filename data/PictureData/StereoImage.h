// A stereo pair of images with 8-bit samples as one data item, shown as it is.
#pragma once

#include "ItemBasics.h"

#include <vk/IData.h>
#include <vk/IMetadataContainer.h>
#include <vk/IStereoImage.h>

#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>

namespace vk {

// The descriptor operations of IStereoImage, answered by the image `Left`
// (an expression); zero while there is none.
#define PICTUREDATA_IMPLEMENT_STEREO_DESCRIPTOR(Left)                                                                  \
    int GetWidth() override { return (Left) ? (Left)->GetWidth() : 0; }                                                \
    int GetHeight() override { return (Left) ? (Left)->GetHeight() : 0; }                                              \
    int GetFormat() override { return (Left) ? (Left)->GetFormat() : 0; }                                              \
    int GetRepres() override { return (Left) ? (Left)->GetRepres() : 0; }                                              \
    int GetOrientation() override { return (Left) ? (Left)->GetOrientation() : 0; }                                    \
    int GetPixelSize() override { return (Left) ? (Left)->GetPixelSize() : 0; }                                        \
    int Update() override                                                                                              \
    {                                                                                                                  \
        m_events.Fire(IStereoImage1::IID(), "Updated", static_cast<IStereoImage1*>(this), nullptr);                    \
        return qvl::STATUS_OK;                                                                                         \
    }                                                                                                                  \
    QVL_IMPLEMENT_EVENT(IStereoImage1, UpdatedEvent, "Updated")                                                        \
    QVL_IMPLEMENT_EVENT(IMetadataContainer, MetadataUpdatedEvent, "MetadataUpdated")

// A pair is described by its left half alone: with a left image 3 wide and a right one 4 wide,
// GetWidth answers 3. Nothing here compares the halves, so whoever makes a pair has to bring
// matching ones. The class does not answer IStereoRAWPictureData, which is how the 16-bit saver
// tells it from a raw pair.
class CStereoImage : public IStereoImage1,
                     public IFileData,
                     public IMetadataContainer,
                     public qvl::IUserDataContainer,
                     public qvl::UserDataContainerImpl,
                     public qvl::ObjectImpl {
public:
    // The name given here is the one GetName answers; the stereo loader passes the last element of
    // the path. Construction sets no file name, so HasFileName answers false until SetFileName has
    // been called.
    CStereoImage(const char* name, qvl::IConstImage* left, qvl::IConstImage* right, qvl::ISimpleMap* metadata);

    QVL_IMPLEMENT_OBJECT(CStereoImage)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;
    PICTUREDATA_IMPLEMENT_ITEM("Stereo")
    PICTUREDATA_IMPLEMENT_STEREO_DESCRIPTOR(m_left)

    int GetLeftImage(qvl::IConstImage** out) override;
    int GetRightImage(qvl::IConstImage** out) override;

private:
    // Declared before the images, so it is constructed first and destroyed after both of them.
    CItemBasics m_item;
    // Also answers the descriptor operations, so its size, format and orientation stand for the
    // whole pair.
    qvl::Ref<qvl::IConstImage> m_left;
    // Not looked at by the descriptor operations, whatever its size.
    qvl::Ref<qvl::IConstImage> m_right;
};

}  // namespace vk
