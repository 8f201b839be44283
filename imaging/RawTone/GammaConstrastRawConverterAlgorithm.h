// The Gamma+Contrast converter: a symmetric S-curve (a natural spline
// through four points) after a black-point shift, raised to 1/gamma.
#pragma once

#include "ConverterFactories.h"
#include "ConverterState.h"
#include "LutRawConverterAlgorithm.h"

namespace rawtone {

// The base class holds the parameters and takes from this class the table for a given set; the
// interfaces add the setters, storage and metadata. The factory given as template argument ties
// the converter to its plug-in and format id.
class CGammaConstrastRawConverterAlgorithm final : public CLutRawConverterAlgorithm<CGammaContrastFactory>,
                                                   public vk::IGammaContrastRAWConverterAlgorithm,
                                                   public qvl::IPluginRelated,
                                                   public qvl::ISerializable {
public:
    // Used by Serialize to write and by the factory's Rebuild to read and check. Adding M_AUTO
    // would make Rebuild call a Restore with two arguments, which this class does not have.
    static constexpr unsigned kMembers = M_GAMMA | M_BLACK | M_WHITE | M_LEVELS | M_BITS | M_CONTRAST | M_COLORSPACE;

    CGammaConstrastRawConverterAlgorithm();
    QVL_IMPLEMENT_OBJECT(CGammaConstrastRawConverterAlgorithm)
    int QueryInterface(const char* id, void** out) override;

    int SetGamma(double gamma) override;
    int GetGamma(double* out) override;
    int SetBlackPoint(int percent) override;
    int GetBlackPoint(int* out) override;
    int SetContrast(double contrast) override;
    int GetContrast(double* out) override;

    int GetPlugin(qvl::IQVLPlugin** out) override { return PluginOf(out); }
    int GetFormatId(qvl::IString** out) override { return FormatIdOf(out); }
    int Serialize(qvl::ISerializer* out) override;
    int WriteMetadata(qvl::ISimpleMap* map) override;

    void Restore(const ToneParams& p);

private:
    ToneTable BuildTable(const ToneParams& p) const override { return ContrastTable(p); }
    // Works on its own copy, so the converter keeps its black point. The defaults come back with
    // 0.0 in place of 0.015, and gamma 2.75 and contrast 0.085 as they were.
    ToneParams WithoutProcessorParams(ToneParams p) const override
    {
        p.blackPoint = 0.0;
        return p;
    }
};

}  // namespace rawtone
