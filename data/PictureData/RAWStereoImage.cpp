#include "RAWStereoImage.h"

#include "BasicRAWStereoImageFactory.h"

namespace vk {

namespace {
qvl::Ref<qvl::IStringFactory> Strings()
{
    return CBasicRAWStereoImageFactory::GetImport<qvl::IStringFactory>("String");
}
}  // namespace

CRAWStereoImage::CRAWStereoImage(const char* name, qvl::IConstImage* left, qvl::IConstImage* right,
                                 qvl::ISimpleMap* metadata, IRawConverterAlgorithm* converter)
    : m_item(name, metadata, &Strings), m_leftRaw(left), m_rightRaw(right)
{
    SetRawConverter(converter);
    ConvertPair();
}

int CRAWStereoImage::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IMetadataContainer>(IMetadataContainer::IID(), this),
         qvl::QueryPart<IStereoImage1>(IStereoImage1::IID(), this),
         qvl::QueryPart<IStereoImage1>(IStereoImage::IID(), this),
         qvl::QueryPart<server::IStereoRAWPictureData>(server::IStereoRAWPictureData::IID(), this),
         qvl::QueryPart<server::IImagePipeline>(server::IImagePipeline::IID(), this),
         qvl::QueryPart<IFileData>(IFileData::IID(), this), qvl::QueryPart<IFileData>(IData::IID(), this),
         qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this),
         qvl::QueryPart<IMetadataContainer>(qvl::IObject::IID(), this),
         qvl::QueryPart<IMetadataContainer>(qvl::IObjectBase::IID(), this)});
}

int CRAWStereoImage::GetLeftImage(qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    return HandOut(m_leftDisplay.Get(), out);
}

int CRAWStereoImage::GetRightImage(qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    return HandOut(m_rightDisplay.Get(), out);
}

int CRAWStereoImage::SetRawConverter(IRawConverterAlgorithm* converter)
{
    m_converter = converter;  // drops the connections to the previous one
    // A null converter fails the connection with its check lines; the image
    // goes on without one.
    m_converter.Connect(&IRawConverterAlgorithm::ParamsUpdatedEvent, this, &CRAWStereoImage::OnParamsUpdated);
    ConvertPair();
    m_events.Fire(server::IImagePipeline::IID(), "RawConverterUpdated", static_cast<server::IImagePipeline*>(this),
                  nullptr);
    Update();
    return qvl::STATUS_OK;
}

int CRAWStereoImage::GetRawConverter(IRawConverterAlgorithm** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<IRawConverterAlgorithm>(m_converter.Get()).Detach();
    return qvl::STATUS_OK;
}

int CRAWStereoImage::ConvertPair()
{
    // A conversion that fails keeps the last pair shown.
    QVL_CHECK_PRECOND(m_converter);
    QVL_CHECK_PRECOND(m_leftRaw && m_rightRaw);
    // The stack factory is looked up for each conversion, as every import of
    // the items is.
    qvl::Ref<server::IFramePileFactory2> stacks =
        CBasicRAWStereoImageFactory::GetImport<server::IFramePileFactory2>("FramePileFactory");
    QVL_RETURN_FAIL_IF_NULL(stacks.Get());
    qvl::Ref<server::IConstFramePile> input;
    qvl::Ref<server::IConstFramePile1> output;
    // The stack factory and the converter say themselves why they failed.
    const int stacked = stacks->CreateConstStereoStack(m_leftRaw.Get(), m_rightRaw.Get(), nullptr, input.OutParam());
    if (stacked < 0)
        return stacked;
    const int converted = m_converter->ConvertStack(input.Get(), output.OutParam());
    if (converted < 0)
        return converted;
    // A converter from outside may succeed and give nothing.
    QVL_RETURN_FAIL_IF_NULL(output.Get());
    // Both halves or neither: a short stack must not leave a mixed pair.
    qvl::Ref<qvl::IConstImage> left, right;
    QVL_FORWARD_FAILURE(output->GetConstImage(0, left.OutParam()));
    QVL_FORWARD_FAILURE(output->GetConstImage(1, right.OutParam()));
    m_leftDisplay = left;
    m_rightDisplay = right;
    return qvl::STATUS_OK;
}

void CRAWStereoImage::OnParamsUpdated(qvl::NotifyData&)
{
    ConvertPair();
    Update();
}

}  // namespace vk
