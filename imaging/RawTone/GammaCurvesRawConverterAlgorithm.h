// The Gamma+Curves converter: a gamma curve bent by three shifts at a
// quarter, half and three quarters of the input range, joined by a natural
// spline, over evenly spaced nodes.
#pragma once

#include "ConverterFactories.h"
#include "ConverterState.h"
#include "LutRawConverterAlgorithm.h"

namespace rawtone {

// The base owns the parameters, the lock and the built table; this class supplies only the curve
// and its processor-neutral form. BuildTable is pure virtual in the base, so the first table can
// only be built once this class's own constructor runs.
class CGammaCurvesRawConverterAlgorithm final : public CLutRawConverterAlgorithm<CGammaCurvesFactory>,
                                                public vk::IGammaCurvesRAWConverterAlgorithm,
                                                public qvl::IPluginRelated,
                                                public qvl::ISerializable {
public:
    static constexpr unsigned kMembers = M_GAMMA | M_BLACK | M_WHITE | M_LEVELS | M_BITS | M_SHIFTS | M_COLORSPACE;

    CGammaCurvesRawConverterAlgorithm();
    QVL_IMPLEMENT_OBJECT(CGammaCurvesRawConverterAlgorithm)
    int QueryInterface(const char* id, void** out) override;

    int SetGamma(double gamma) override;
    int GetGamma(double* out) override;
    int SetBlackPoint(int percent) override;
    int GetBlackPoint(int* out) override;
    int SetHighlights(double shift) override;
    int GetHighlights(double* out) override;
    int SetMidtones(double shift) override;
    int GetMidtones(double* out) override;
    int SetShadows(double shift) override;
    int GetShadows(double* out) override;

    int GetPlugin(qvl::IQVLPlugin** out) override { return PluginOf(out); }
    int GetFormatId(qvl::IString** out) override { return FormatIdOf(out); }
    int Serialize(qvl::ISerializer* out) override;
    int WriteMetadata(qvl::ISimpleMap* map) override;

    void Restore(const ToneParams& p);

private:
    // Called by the base's Build, often with m_lock held exclusively, so the curve must come from
    // p alone; calling Params() here would lock the same mutex twice.
    ToneTable BuildTable(const ToneParams& p) const override { return CurvesTable(p); }
    // p is a copy, so the stored shifts survive and return to the curve once the restriction ends.
    // Gamma and white point pass through: gamma 2.0 with a midtone shift of 0.1 becomes gamma 2.0
    // unshifted.
    ToneParams WithoutProcessorParams(ToneParams p) const override
    {
        p.blackPoint = 0.0;
        p.highlights = p.midtones = p.shadows = 0.0;
        return p;
    }
};

}  // namespace rawtone
