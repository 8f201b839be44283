/*
 * Implements the converter whose tone table depends on gamma, black point and contrast. The
 * setters pass their edits to the base class through Change or ChangeGamma, and the getters,
 * Serialize and WriteMetadata read back through Params. CGammaContrastFactory makes the object
 * with the defaults below or fills it through Restore.
 */
#include "GammaConstrastRawConverterAlgorithm.h"

#include <cmath>

namespace rawtone {

namespace {
// Parameters not set here keep the initial values of ToneParams. The black point is a fraction, so
// 0.015 means 1.5 percent.
ToneParams ContrastDefaults()
{
    ToneParams p;
    p.gamma = 2.75;
    p.blackPoint = 0.015;
    p.whitePoint = 1.0;
    p.contrast = 0.085;
    p.levels = 70;
    return p;
}
}  // namespace

CGammaConstrastRawConverterAlgorithm::CGammaConstrastRawConverterAlgorithm()
    : CLutRawConverterAlgorithm(ContrastDefaults())
{
    // Has to wait for this constructor: BuildTable is virtual, and while the base constructor runs
    // a call to it would not reach this class's override.
    BuildInitialTable();
}

int CGammaConstrastRawConverterAlgorithm::QueryInterface(const char* id, void** out)
{
    using namespace vk;
    // Older interface ids are answered by the newest interface of their line, so
    // IRawConverterAlgorithm and IRawConverterAlgorithm1 both give the IRawConverterAlgorithm2
    // base. IObject and IObjectBase give that base too, which keeps the object's identity pointer
    // the same for each query.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm2::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm1::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObject::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<IGammaContrastRAWConverterAlgorithm>(IGammaContrastRAWConverterAlgorithm::IID(), this),
         qvl::QueryPart<IGammaContrastRAWConverterAlgorithm>(IGammaRawConverterAlgorithm::IID(), this),
         qvl::QueryPart<IColorPlaneBasedConverterAlgorithm>(IColorPlaneBasedConverterAlgorithm::IID(), this),
         qvl::QueryPart<ILutConverterAlgorithm>(ILutConverterAlgorithm::IID(), this),
         qvl::QueryPart<qvl::IPluginRelated>(qvl::IPluginRelated::IID(), this),
         qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this),
         qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(rawprocessors::ICustomRawProcessorClient1::IID(),
                                                                   this),
         qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(rawprocessors::ICustomRawProcessorClient::IID(),
                                                                   this)});
}

int CGammaConstrastRawConverterAlgorithm::SetGamma(double gamma)
{
    ChangeGamma(gamma);
    return qvl::STATUS_OK;
}

int CGammaConstrastRawConverterAlgorithm::GetGamma(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().gamma;
    return qvl::STATUS_OK;
}

// Converts whole percent to the stored fraction, so 15 becomes 0.15. The value is not clamped: 150
// gives 1.5.
int CGammaConstrastRawConverterAlgorithm::SetBlackPoint(int percent)
{
    Change([percent](ToneParams& p) { p.blackPoint = percent / 100.0; });
    return qvl::STATUS_OK;
}

int CGammaConstrastRawConverterAlgorithm::GetBlackPoint(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<int>(std::trunc(Params().blackPoint * 100.0));
    return qvl::STATUS_OK;
}

int CGammaConstrastRawConverterAlgorithm::SetContrast(double contrast)
{
    Change([contrast](ToneParams& p) { p.contrast = contrast; });
    return qvl::STATUS_OK;
}

int CGammaConstrastRawConverterAlgorithm::GetContrast(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().contrast;
    return qvl::STATUS_OK;
}

int CGammaConstrastRawConverterAlgorithm::Serialize(qvl::ISerializer* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // The flag is a filler, since kMembers has no M_AUTO and it is never written.
    WriteMembers(out, kMembers, Params(), false);
    return qvl::STATUS_OK;
}

int CGammaConstrastRawConverterAlgorithm::WriteMetadata(qvl::ISimpleMap* map)
{
    QVL_CHECK_PRECOND(map != nullptr);
    // One copy serves all the entries, so they describe a single state of the converter.
    const ToneParams p = Params();
    // No separate entry name is given, so the root entry also reads "GammaContrast/1.1".
    MetadataWriter m(map, "GammaContrast/1.1");
    m.Double("Gamma", p.gamma);
    m.Double("BlackPoint", p.blackPoint);
    m.Double("WhitePoint", p.whitePoint);
    m.Int("Levels", p.levels);
    m.Int("Bits", p.bits);
    m.Double("Contrast", p.contrast);
    // Metadata carries the colour space by name, while Serialize stores its integer code.
    m.String("TargetColorSpace", ColorSpaceName(p.colorSpace));
    return qvl::STATUS_OK;
}

// Replaces the whole parameter set in one change, including values the stored form does not carry,
// so p should start from a converter's Params as it does in Rebuild. Nothing is checked here;
// callers run IsUsable first.
void CGammaConstrastRawConverterAlgorithm::Restore(const ToneParams& p)
{
    Change([&p](ToneParams& params) { params = p; }, false);
}

}  // namespace rawtone
