/*
 * Joins two constant images into one data item and hands each of them out after checking the out
 * pointer. Name, type, file name and metadata are answered through m_item, which is given the
 * function Strings rather than a string factory, so the factory is looked up when a text is asked
 * for.
 */
#include "StereoImage.h"

#include "BasicStereoImageFactory.h"

namespace vk {

namespace {
qvl::Ref<qvl::IStringFactory> Strings() { return CBasicStereoImageFactory::GetImport<qvl::IStringFactory>("String"); }
}  // namespace

CStereoImage::CStereoImage(const char* name, qvl::IConstImage* left, qvl::IConstImage* right, qvl::ISimpleMap* metadata)
    : m_item(name, metadata, &Strings), m_left(left), m_right(right)
{
}

int CStereoImage::QueryInterface(const char* id, void** out)
{
    // Both stereo ids lead to the same IStereoImage1 part, and the two base ids to the
    // IMetadataContainer part, so an object's identity does not depend on the interface it is
    // asked through.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IMetadataContainer>(IMetadataContainer::IID(), this),
         qvl::QueryPart<IStereoImage1>(IStereoImage1::IID(), this),
         qvl::QueryPart<IStereoImage1>(IStereoImage::IID(), this), qvl::QueryPart<IFileData>(IFileData::IID(), this),
         qvl::QueryPart<IFileData>(IData::IID(), this),
         qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this),
         qvl::QueryPart<IMetadataContainer>(qvl::IObject::IID(), this),
         qvl::QueryPart<IMetadataContainer>(qvl::IObjectBase::IID(), this)});
}

int CStereoImage::GetLeftImage(qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    return HandOut(m_left.Get(), out);
}

int CStereoImage::GetRightImage(qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    return HandOut(m_right.Get(), out);
}

}  // namespace vk
