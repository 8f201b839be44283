// The Gamma converter, the default of RAW video and images: a power curve
// between a black and a white point over quadratically spaced nodes, with
// automatic contrast that finds both points from every converted image.
#pragma once

#include "ConverterFactories.h"
#include "ConverterState.h"
#include "LutRawConverterAlgorithm.h"

namespace rawtone {

class CGammaRawConverterAlgorithm final : public CLutRawConverterAlgorithm<CGammaFactory>,
                                          public vk::IGammaRawConverterAlgorithm1,
                                          public vk::IAutoContrastConverterAlgorithm,
                                          public qvl::IPluginRelated,
                                          public qvl::ISerializable {
public:
    static constexpr unsigned kMembers = M_GAMMA | M_BLACK | M_WHITE | M_LEVELS | M_BITS | M_AUTO | M_COLORSPACE;

    CGammaRawConverterAlgorithm();
    QVL_IMPLEMENT_OBJECT(CGammaRawConverterAlgorithm)
    int QueryInterface(const char* id, void** out) override;

    int SetGamma(double gamma) override;
    int GetGamma(double* out) override;
    int SetBlackPoint(int percent) override;
    int GetBlackPoint(int* out) override;
    int SetWhitePoint(double fraction) override;
    int GetWhitePoint(double* out) override;
    int SetBlackPointFraction(double fraction) override;
    int GetBlackPointFraction(double* out) override;

    int SetAutoContrast(bool on) override;
    int GetAutoContrast(bool* out) override;

    int GetPlugin(qvl::IQVLPlugin** out) override { return PluginOf(out); }
    int GetFormatId(qvl::IString** out) override { return FormatIdOf(out); }
    int Serialize(qvl::ISerializer* out) override;
    int WriteMetadata(qvl::ISimpleMap* map) override;

    // A stored form, already checked; raises nothing.
    void Restore(const ToneParams& p, bool autoContrast);

private:
    ToneTable BuildTable(const ToneParams& p) const override { return GammaTable(p); }
    ToneParams WithoutProcessorParams(ToneParams p) const override
    {
        p.blackPoint = 0.0;
        p.whitePoint = 1.0;
        return p;
    }
    // Manual points are refused while automatic contrast sets them.
    template <class Fn>
    int ChangePoints(Fn fn);
};

}  // namespace rawtone
