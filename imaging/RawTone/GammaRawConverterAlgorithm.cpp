/*
 * Holds the parameters of a gamma curve and turns every setter into a locked change followed by a
 * rebuilt table. Setters go through the base's Change or ChangeIf, which edit the parameters under
 * the exclusive lock, rebuild, and then notify. The black and white points have two owners: the
 * caller while automatic contrast is off, the converted images while it is on. Serializing and
 * metadata writing read copies taken under the shared lock.
 */
#include "GammaRawConverterAlgorithm.h"

#include "ConverterState.h"

#include <cmath>

namespace rawtone {

namespace {
// Bits and colour space keep the defaults of ToneParams itself. The black point 0.03 reads back as
// 3 from GetBlackPoint.
ToneParams GammaDefaults()
{
    ToneParams p;
    p.gamma = 2.0;
    p.blackPoint = 0.03;
    p.whitePoint = 1.0;
    p.levels = 60;
    return p;
}
}  // namespace

CGammaRawConverterAlgorithm::CGammaRawConverterAlgorithm() : CLutRawConverterAlgorithm(GammaDefaults())
{
    // The base constructor cannot do this, because BuildTable is not yet overridden while it runs.
    // Without this call there would be no table for MapSamples or the LUT getters.
    BuildInitialTable();
}

int CGammaRawConverterAlgorithm::QueryInterface(const char* id, void** out)
{
    using namespace vk;
    // Older interface ids are answered with the newest interface, and the IObject ids through the
    // IRawConverterAlgorithm2 part, so a caller gets the same object pointer whichever interface
    // it asks through.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm2::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm1::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(IRawConverterAlgorithm::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObject::IID(), this),
         qvl::QueryPart<IRawConverterAlgorithm2>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<IGammaRawConverterAlgorithm1>(IGammaRawConverterAlgorithm1::IID(), this),
         qvl::QueryPart<IGammaRawConverterAlgorithm1>(IGammaRawConverterAlgorithm::IID(), this),
         qvl::QueryPart<IAutoContrastConverterAlgorithm>(IAutoContrastConverterAlgorithm::IID(), this),
         qvl::QueryPart<IColorPlaneBasedConverterAlgorithm>(IColorPlaneBasedConverterAlgorithm::IID(), this),
         qvl::QueryPart<ILutConverterAlgorithm>(ILutConverterAlgorithm::IID(), this),
         qvl::QueryPart<qvl::IPluginRelated>(qvl::IPluginRelated::IID(), this),
         qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this),
         qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(rawprocessors::ICustomRawProcessorClient1::IID(),
                                                                   this),
         qvl::QueryPart<rawprocessors::ICustomRawProcessorClient1>(rawprocessors::ICustomRawProcessorClient::IID(),
                                                                   this)});
}

int CGammaRawConverterAlgorithm::SetGamma(double gamma)
{
    // Unlike the two points, the gamma can be changed while automatic contrast is on.
    ChangeGamma(gamma);
    return qvl::STATUS_OK;
}

int CGammaRawConverterAlgorithm::GetGamma(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().gamma;
    return qvl::STATUS_OK;
}

template <class Fn>
int CGammaRawConverterAlgorithm::ChangePoints(Fn fn)
{
    // The switch is tested inside the lock, so it cannot flip between the test and the edit. fn
    // must not call Params() or another setter, as the lock is not recursive. A refused change
    // skips the rebuild and the notification, yet the call returns STATUS_OK.
    ChangeIf([this, &fn](ToneParams& p) {
        if (m_autoContrast)
            return false;
        fn(p);
        return true;
    });
    return qvl::STATUS_OK;
}

int CGammaRawConverterAlgorithm::SetBlackPoint(int percent)
{
    return ChangePoints([percent](ToneParams& p) { p.blackPoint = percent / 100.0; });
}

// Cuts toward zero: a fraction of 0.055 reads back as 5. GetBlackPointFraction returns the stored
// value unrounded.
int CGammaRawConverterAlgorithm::GetBlackPoint(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<int>(std::trunc(Params().blackPoint * 100.0));
    return qvl::STATUS_OK;
}

int CGammaRawConverterAlgorithm::SetWhitePoint(double fraction)
{
    return ChangePoints([fraction](ToneParams& p) { p.whitePoint = fraction; });
}

int CGammaRawConverterAlgorithm::GetWhitePoint(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().whitePoint;
    return qvl::STATUS_OK;
}

int CGammaRawConverterAlgorithm::SetBlackPointFraction(double fraction)
{
    return ChangePoints([fraction](ToneParams& p) { p.blackPoint = fraction; });
}

int CGammaRawConverterAlgorithm::GetBlackPointFraction(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Params().blackPoint;
    return qvl::STATUS_OK;
}

int CGammaRawConverterAlgorithm::SetAutoContrast(bool on)
{
    Change([this, on](ToneParams& p) {
        // A repeated "on" must not save again, or the points found from images would replace the
        // manual ones.
        if (on == m_autoContrast)
            return;
        m_autoContrast = on;
        if (on) {
            // With manual points 0.03 and 1.0, an image may publish 0.1 and 0.8 into the
            // parameters; switching off brings 0.03 and 1.0 back.
            m_savedBlack = p.blackPoint;
            m_savedWhite = p.whitePoint;
        } else if (m_savedBlack >= 0.0 && m_savedWhite >= 0.0) {
            // Both start at -1.0, meaning nothing saved. That is the case when Restore turned the
            // switch on in a fresh object; the current points then stay.
            p.blackPoint = m_savedBlack;
            p.whitePoint = m_savedWhite;
        }
    });
    return qvl::STATUS_OK;
}

int CGammaRawConverterAlgorithm::GetAutoContrast(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::shared_lock<std::shared_mutex> guard(m_lock);
    *out = m_autoContrast;
    return qvl::STATUS_OK;
}

int CGammaRawConverterAlgorithm::Serialize(qvl::ISerializer* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    bool automatic;
    // GetAutoContrast and Params each take and release the lock themselves, so none is held while
    // the serializer runs.
    GetAutoContrast(&automatic);
    WriteMembers(out, kMembers, Params(), automatic);
    return qvl::STATUS_OK;
}

int CGammaRawConverterAlgorithm::WriteMetadata(qvl::ISimpleMap* map)
{
    QVL_CHECK_PRECOND(map != nullptr);
    bool automatic;
    GetAutoContrast(&automatic);
    const ToneParams p = Params();
    // With a processor the levels, the automatic contrast and the bits are
    // the processor's.
    const bool attached = HasProcessor();
    MetadataWriter m(map, "Gamma/1.1", "Gamma/1.0");
    m.Double("Gamma", p.gamma);
    m.String("Device", attached ? "GPU" : "CPU");
    m.Double("BlackPoint", attached ? 0.0 : p.blackPoint);
    m.Double("WhitePoint", attached ? 1.0 : p.whitePoint);
    m.Int("AutoContrast", !attached && automatic ? 1 : 0);
    if (!attached)
        m.Int("Levels", p.levels);
    m.Int("Bits", attached ? 16 : p.bits);
    m.String("TargetColorSpace", ColorSpaceName(p.colorSpace));
    return qvl::STATUS_OK;
}

void CGammaRawConverterAlgorithm::Restore(const ToneParams& p, bool autoContrast)
{
    // Replaces parameters and switch in one locked step and still rebuilds the table, but passes
    // false to suppress ParamsUpdated.
    Change(
        [&](ToneParams& params) {
            params = p;
            m_autoContrast = autoContrast;
        },
        false);
}

}  // namespace rawtone
