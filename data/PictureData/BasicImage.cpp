/*
 * Implements the parts of the 8-bit image item that need its factory or its full list of
 * interfaces. The constructor stores the image and gives the item its name, and Update only tells
 * listeners.
 */
#include "BasicImage.h"

#include "BasicImageFactory.h"

namespace vk {

namespace {
// Passed to m_item as a function, so the string factory is looked up through the factory's imports
// when called, not at construction.
qvl::Ref<qvl::IStringFactory> Strings() { return CBasicImageFactory::GetImport<qvl::IStringFactory>("String"); }
}  // namespace

CBasicImage::CBasicImage(qvl::IConstImage* image, qvl::ISimpleMap* metadata)
    : m_item("Image", metadata, &Strings), m_image(image)
{
}

int CBasicImage::QueryInterface(const char* id, void** out)
{
    // IObject and IObjectBase go through the same base, so both give one pointer for the same
    // item.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IMetadataContainer>(IMetadataContainer::IID(), this),
         qvl::QueryPart<IPictureData>(IPictureData::IID(), this), qvl::QueryPart<IFileData>(IFileData::IID(), this),
         qvl::QueryPart<IFileData>(IData::IID(), this),
         qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this),
         qvl::QueryPart<IMetadataContainer>(qvl::IObject::IID(), this),
         qvl::QueryPart<IMetadataContainer>(qvl::IObjectBase::IID(), this)});
}

int CBasicImage::Update()
{
    m_events.Fire(IPictureData::IID(), "Updated", static_cast<IPictureData*>(this), nullptr);
    return qvl::STATUS_OK;
}

}  // namespace vk
