/*
 * Keeps a display image in step with the RAW samples and the current converter. Setting a
 * converter and a change of its parameters both run Convert, which refills the cache, and then
 * Update, which tells listeners to fetch the image again.
 */
#include "BasicRAWImage.h"

#include "BasicRAWImageFactory.h"

namespace vk {

namespace {
qvl::Ref<qvl::IStringFactory> Strings() { return CBasicRAWImageFactory::GetImport<qvl::IStringFactory>("String"); }
}  // namespace

CBasicRAWImage::CBasicRAWImage(qvl::IConstImage* raw, qvl::ISimpleMap* metadata, IRawConverterAlgorithm* converter)
    : m_item("Raw Image", metadata, &Strings), m_raw(raw)
{
    // Runs after the initializer list because Convert needs m_raw; it connects the converter and
    // makes the first display image.
    SetRawConverter(converter);
}

int CBasicRAWImage::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IMetadataContainer>(IMetadataContainer::IID(), this),
         qvl::QueryPart<IFileData>(IFileData::IID(), this), qvl::QueryPart<IFileData>(IData::IID(), this),
         qvl::QueryPart<server::IImagePipeline>(server::IImagePipeline::IID(), this),
         qvl::QueryPart<IPictureData>(IPictureData::IID(), this),
         qvl::QueryPart<server::IRAWPictureData>(server::IRAWPictureData::IID(), this),
         qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this),
         qvl::QueryPart<IMetadataContainer>(qvl::IObject::IID(), this),
         qvl::QueryPart<IMetadataContainer>(qvl::IObjectBase::IID(), this)});
}

// Only announces the change; callers run Convert first so that listeners find the new image.
int CBasicRAWImage::Update()
{
    m_events.Fire(IPictureData::IID(), "Updated", static_cast<IPictureData*>(this), nullptr);
    return qvl::STATUS_OK;
}

int CBasicRAWImage::SetRawConverter(IRawConverterAlgorithm* converter)
{
    m_converter = converter;  // drops the connections to the previous one
    // A null converter fails the connection with its check lines; the image
    // goes on without one.
    m_converter.Connect(&IRawConverterAlgorithm::ParamsUpdatedEvent, this, &CBasicRAWImage::OnParamsUpdated);
    Convert();
    // Sent whatever Convert returned, since the converter has changed even if no new image came of
    // it.
    m_events.Fire(server::IImagePipeline::IID(), "RawConverterUpdated", static_cast<server::IImagePipeline*>(this),
                  nullptr);
    Update();
    return qvl::STATUS_OK;
}

// The caller receives a reference of its own and must release it; with no converter set, the
// result is null with STATUS_OK.
int CBasicRAWImage::GetRawConverter(IRawConverterAlgorithm** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<IRawConverterAlgorithm>(m_converter.Get()).Detach();
    return qvl::STATUS_OK;
}

int CBasicRAWImage::Convert()
{
    // Without a converter the last display image stays.
    QVL_CHECK_PRECOND(m_converter && m_raw);
    // Dropped before converting, so a conversion that fails without output leaves no image rather
    // than one from old parameters.
    m_display.Reset();
    return m_converter->Convert(m_raw.Get(), m_display.OutParam());
}

void CBasicRAWImage::OnParamsUpdated(qvl::NotifyData&)
{
    Convert();
    Update();
}

}  // namespace vk
