/*
 * Builds stereo items over a pair of 16-bit images. CreateStereoImage checks its arguments and
 * supplies a fixed name, while Make lets its caller choose the name and returns the concrete
 * class.
 */
#include "BasicRAWStereoImageFactory.h"

#include "DefaultRawConverter.h"

namespace vk {

int CBasicRAWStereoImageFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IStereoImageFactory>(IStereoImageFactory::IID(), this),
                                qvl::QueryPart<IStereoImageFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IStereoImageFactory>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

qvl::Ref<CRAWStereoImage> CBasicRAWStereoImageFactory::Make(const char* name, qvl::IConstImage* left,
                                                            qvl::IConstImage* right)
{
    qvl::Ref<qvl::ISimpleMap> metadata = CreateEmptyMetadata(GetImport<qvl::IFactory>("SimpleMapFactory").Get());
    // One converter is passed for the whole pair, so left and right share its parameters, while
    // each new item gets another.
    qvl::Ref<IRawConverterAlgorithm> converter = CreateDefaultRawConverter(GetImportCollection("RawConverters").Get());
    return qvl::Ref<CRAWStereoImage>(new CRAWStereoImage(name, left, right, metadata.Get(), converter.Get()));
}

int CBasicRAWStereoImageFactory::CreateStereoImage(qvl::IConstImage* left, qvl::IConstImage* right, IStereoImage1** out)
{
    // A null out has its own status code and is tested first, apart from the images.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    // Both sides are required; a single image does not make an item.
    QVL_CHECK_PRECOND(left != nullptr && right != nullptr);
    *out = qvl::Ref<IStereoImage1>(Make("Stereo Image", left, right).Get()).Detach();
    // The caller now owns the reference that Detach gave up.
    return qvl::STATUS_OK;
}

}  // namespace vk
