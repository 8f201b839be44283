#include "BasicImage.h"

#include <String.h>

namespace vk {

namespace {
int NewString(const std::string& text, qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::String::Create(text.c_str());
    return *out != nullptr ? qvl::STATUS_OK : qvl::STATUS_OUT_OF_MEMORY;
}
}  // namespace

CBasicImage::CBasicImage(qvl::IConstImage* image, qvl::ISimpleMap* metadata) : m_image(image), m_metadata(metadata) {}

int CBasicImage::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IMetadataContainer>(IMetadataContainer::IID(), this),
                                qvl::QueryPart<IPictureData>(IPictureData::IID(), this),
                                qvl::QueryPart<IFileData>(IFileData::IID(), this),
                                qvl::QueryPart<IFileData>(IData::IID(), this),
                                qvl::QueryPart<IMetadataContainer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IMetadataContainer>(qvl::IObjectBase::IID(), this)});
}

int CBasicImage::GetImage(qvl::IConstImage** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IConstImage>(m_image).Detach();
    return qvl::STATUS_OK;
}

int CBasicImage::Update()
{
    m_events.Fire(IPictureData::IID(), "Updated", static_cast<IPictureData*>(this), nullptr);
    return qvl::STATUS_OK;
}

int CBasicImage::GetName(qvl::IString** out)
{
    return NewString(m_name, out);
}

int CBasicImage::SetName(const char* name)
{
    QVL_RETURN_EPOINTER_IF_NULL(name);
    m_name = name;
    return qvl::STATUS_OK;
}

int CBasicImage::GetType(qvl::IString** out)
{
    return NewString("Mono", out);
}

int CBasicImage::HasFileName(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_hasFileName;
    return qvl::STATUS_OK;
}

int CBasicImage::GetFileName(qvl::IString** out)
{
    return NewString(m_fileName, out);
}

int CBasicImage::SetFileName(const char* path)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    m_fileName = path;
    m_hasFileName = true;
    return qvl::STATUS_OK;
}

int CBasicImage::GetMetadata(qvl::ISimpleMap** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::ISimpleMap>(m_metadata).Detach();
    return qvl::STATUS_OK;
}

int CBasicImage::NotifyMetadataUpdated()
{
    m_events.Fire(IMetadataContainer::IID(), "MetadataUpdated", static_cast<IMetadataContainer*>(this), nullptr);
    return qvl::STATUS_OK;
}

int CBasicImage::SetMetadata(qvl::ISimpleMap* map)
{
    QVL_RETURN_EPOINTER_IF_NULL(map);
    m_metadata = map;
    return NotifyMetadataUpdated();
}

}  // namespace vk
