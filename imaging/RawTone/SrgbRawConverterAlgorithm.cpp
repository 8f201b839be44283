/*
 * Supplies what sets the sRGB converter apart from its look-up table base: starting parameters,
 * the interfaces it answers to, and what it writes when serialized or described in metadata. The
 * base holds the parameters; this class reads them through Params and replaces them through
 * Change. The curve itself comes from SrgbTable by way of the BuildTable override.
 */
#include "SrgbRawConverterAlgorithm.h"

namespace rawtone {

namespace {
ToneParams SrgbDefaults()
{
    // Black 0 and white 1 leave the input of SrgbTable unshifted, and 2.4 is the exponent for
    // which its linear and power pieces meet. Fields not set here keep their ToneParams defaults.
    ToneParams p;
    p.gamma = 2.4;
    p.blackPoint = 0.0;
    p.whitePoint = 1.0;
    p.levels = 200;
    return p;
}
}  // namespace

CSrgbRawConverterAlgorithm::CSrgbRawConverterAlgorithm() : CLutRawConverterAlgorithm(SrgbDefaults())
{
    // Called here and not in the base constructor because BuildTable is virtual: during base
    // construction a call would not reach this class's override.
    BuildInitialTable();
}

int CSrgbRawConverterAlgorithm::QueryInterface(const char* id, void** out)
{
    using namespace vk;
    // Both object ids are answered through the IRawConverterAlgorithm2 base, so a caller gets the
    // same pointer for them whichever interface it asks through.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm2::IID(), this),
                                qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm1::IID(), this),
                                qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm::IID(), this),
                                qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<ILutConverterAlgorithm>(ILutConverterAlgorithm::IID(), this),
                                qvl::QueryPart<qvl::IPluginRelated>(qvl::IPluginRelated::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this),
                                qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(
                                    rawprocessors::ICustomRawProcessorClient1::IID(), this),
                                qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(
                                    rawprocessors::ICustomRawProcessorClient::IID(), this)});
}

int CSrgbRawConverterAlgorithm::SetBits(int bits)
{
    // A failure returns before the event below is raised.
    QVL_FORWARD_FAILURE(CLutRawConverterAlgorithm::SetBits(bits));
    RaiseParamsUpdated();
    return qvl::STATUS_OK;
}

int CSrgbRawConverterAlgorithm::Serialize(qvl::ISerializer* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    WriteMembers(out, kMembers, Params(), false);
    return qvl::STATUS_OK;
}

int CSrgbRawConverterAlgorithm::WriteMetadata(qvl::ISimpleMap* map)
{
    QVL_CHECK_PRECOND(map != nullptr);
    const ToneParams p = Params();
    // Read once, so that all entries agree even if the processor goes meanwhile. With one
    // attached, the black point, white point and bits are written as 0, 1 and 16 whatever the
    // parameters hold, and Levels is left out.
    const bool attached = HasProcessor();
    MetadataWriter m(map, "sRGB/1.1");
    m.Double("Gamma", p.gamma);
    m.String("Device", attached ? "GPU" : "CPU");
    m.Double("BlackPoint", attached ? 0.0 : p.blackPoint);
    m.Double("WhitePoint", attached ? 1.0 : p.whitePoint);
    if (!attached)
        m.Int("Levels", p.levels);
    m.Int("Bits", attached ? 16 : p.bits);
    m.String("TargetColorSpace", ColorSpaceName(p.colorSpace));
    return qvl::STATUS_OK;
}

void CSrgbRawConverterAlgorithm::Restore(const ToneParams& p)
{
    // Replaces the whole parameter set, not just the fields in kMembers, so p has to be complete.
    Change([&p](ToneParams& params) { params = p; }, false);
}

}  // namespace rawtone
