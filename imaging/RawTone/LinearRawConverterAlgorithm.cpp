/*
 * Identifies the Linear converter to callers and records its one setting, the bit depth. The
 * sample mapping sits in the header, and both writers here read the depth through CurrentBits, so
 * a stored form and the metadata describe the same setting.
 */
#include "LinearRawConverterAlgorithm.h"

namespace rawtone {

int CLinearRawConverterAlgorithm::QueryInterface(const char* id, void** out)
{
    using namespace vk;
    // The table, gamma and automatic contrast interfaces are absent, as this converter has no such
    // settings. Both processor client ids share one part.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm2::IID(), this),
                                qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm1::IID(), this),
                                qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm::IID(), this),
                                qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IPluginRelated>(qvl::IPluginRelated::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this),
                                qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(
                                    rawprocessors::ICustomRawProcessorClient1::IID(), this),
                                qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(
                                    rawprocessors::ICustomRawProcessorClient::IID(), this)});
}

int CLinearRawConverterAlgorithm::Serialize(qvl::ISerializer* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // The depth alone is enough to restore this converter; 12 bits are written as 12.
    out->WriteInt("Bits", CurrentBits());
    return qvl::STATUS_OK;
}

int CLinearRawConverterAlgorithm::WriteMetadata(qvl::ISimpleMap* map)
{
    QVL_CHECK_PRECOND(map != nullptr);
    MetadataWriter(map, "Linear/1.1").Int("Bits", CurrentBits());
    return qvl::STATUS_OK;
}

}  // namespace rawtone
