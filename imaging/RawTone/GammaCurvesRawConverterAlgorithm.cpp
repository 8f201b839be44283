/*
 * Implements the converter whose tone is set by gamma, a black point and separate shifts for
 * highlights, midtones and shadows. Setters hand a small edit to the base class, which holds the
 * parameters, and everything that reports them works from Params. A stored form comes back through
 * CGammaCurvesFactory, which reads and checks it and then calls Restore.
 */
#include "GammaCurvesRawConverterAlgorithm.h"

#include <cmath>

namespace rawtone {

namespace {
// The three shifts are not set here, so they start at whatever ToneParams gives them. The table
// starts with 100 levels, so its last index is 99.
ToneParams CurvesDefaults()
{
    ToneParams p;
    p.gamma = 2.75;
    p.blackPoint = 0.015;
    p.whitePoint = 1.0;
    p.levels = 100;
    return p;
}
}  // namespace

CGammaCurvesRawConverterAlgorithm::CGammaCurvesRawConverterAlgorithm() : CLutRawConverterAlgorithm(CurvesDefaults())
{
    // Called here and not from the base constructor, where virtual calls do not yet reach this
    // class.
    BuildInitialTable();
}

int CGammaCurvesRawConverterAlgorithm::QueryInterface(const char* id, void** out)
{
    using namespace vk;
    // Each row names the base that serves the id, since the object reaches IObject along several
    // bases. IGammaRawConverterAlgorithm is answered by the IGammaCurvesRAWConverterAlgorithm
    // base, so callers that know just the gamma interface can use this converter too.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm2::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm1::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObject::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<IGammaCurvesRAWConverterAlgorithm>(IGammaCurvesRAWConverterAlgorithm::IID(), this),
         qvl::QueryPart<IGammaCurvesRAWConverterAlgorithm>(IGammaRawConverterAlgorithm::IID(), this),
         qvl::QueryPart<IColorPlaneBasedConverterAlgorithm>(IColorPlaneBasedConverterAlgorithm::IID(), this),
         qvl::QueryPart<ILutConverterAlgorithm>(ILutConverterAlgorithm::IID(), this),
         qvl::QueryPart<qvl::IPluginRelated>(qvl::IPluginRelated::IID(), this),
         qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this),
         qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(rawprocessors::ICustomRawProcessorClient1::IID(),
                                                                   this),
         qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(rawprocessors::ICustomRawProcessorClient::IID(),
                                                                   this)});
}

// Accepts any value and reports success; gamma goes through ChangeGamma, while the other setters
// use Change.
int CGammaCurvesRawConverterAlgorithm::SetGamma(double gamma)
{
    ChangeGamma(gamma);
    return qvl::STATUS_OK;
}

int CGammaCurvesRawConverterAlgorithm::GetGamma(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().gamma;
    return qvl::STATUS_OK;
}

int CGammaCurvesRawConverterAlgorithm::SetBlackPoint(int percent)
{
    // The division is by 100.0 to keep the fraction; an integer division would turn 15 percent
    // into 0.
    Change([percent](ToneParams& p) { p.blackPoint = percent / 100.0; });
    return qvl::STATUS_OK;
}

int CGammaCurvesRawConverterAlgorithm::GetBlackPoint(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<int>(std::trunc(Params().blackPoint * 100.0));
    return qvl::STATUS_OK;
}

// The shift is stored as given, with no scaling or range check, so GetHighlights returns the same
// number. This differs from the black point, which is converted from percent.
int CGammaCurvesRawConverterAlgorithm::SetHighlights(double shift)
{
    Change([shift](ToneParams& p) { p.highlights = shift; });
    return qvl::STATUS_OK;
}

int CGammaCurvesRawConverterAlgorithm::GetHighlights(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().highlights;
    return qvl::STATUS_OK;
}

// Edits its own field alone, leaving the other shifts as they are.
int CGammaCurvesRawConverterAlgorithm::SetMidtones(double shift)
{
    Change([shift](ToneParams& p) { p.midtones = shift; });
    return qvl::STATUS_OK;
}

int CGammaCurvesRawConverterAlgorithm::GetMidtones(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().midtones;
    return qvl::STATUS_OK;
}

// Like the other setters this is a change of its own, so setting all three shifts passes through
// Change three times.
int CGammaCurvesRawConverterAlgorithm::SetShadows(double shift)
{
    Change([shift](ToneParams& p) { p.shadows = shift; });
    return qvl::STATUS_OK;
}

int CGammaCurvesRawConverterAlgorithm::GetShadows(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().shadows;
    return qvl::STATUS_OK;
}

int CGammaCurvesRawConverterAlgorithm::Serialize(qvl::ISerializer* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // The mask is the one Rebuild reads with, so both sides agree on the members. The last
    // argument would matter only if the mask had M_AUTO.
    WriteMembers(out, kMembers, Params(), false);
    return qvl::STATUS_OK;
}

int CGammaCurvesRawConverterAlgorithm::WriteMetadata(qvl::ISimpleMap* map)
{
    QVL_CHECK_PRECOND(map != nullptr);
    // Taken once, so that a later change cannot mix old and new values among the entries.
    const ToneParams p = Params();
    MetadataWriter m(map, "GammaCurves/1.1");
    m.Double("Gamma", p.gamma);
    m.Double("BlackPoint", p.blackPoint);
    m.Double("WhitePoint", p.whitePoint);
    m.Int("Levels", p.levels);
    m.Int("Bits", p.bits);
    m.Double("Highlights", p.highlights);
    m.Double("Midtones", p.midtones);
    m.Double("Shadows", p.shadows);
    // An unknown code has no name and is written as an empty string by the writer.
    m.String("TargetColorSpace", ColorSpaceName(p.colorSpace));
    return qvl::STATUS_OK;
}

// Expects a complete, already checked set: members absent from the stored form must hold their
// defaults by now, because the assignment overwrites every field. The lambda refers to p by
// reference, so it must not be kept beyond this call.
void CGammaCurvesRawConverterAlgorithm::Restore(const ToneParams& p)
{
    Change([&p](ToneParams& params) { params = p; }, false);
}

}  // namespace rawtone
