// The sRGB converter: the sRGB transfer curve over quadratically spaced
// levels. Only its table size and bit depth change after it is made.
#pragma once

#include "ConverterFactories.h"
#include "ConverterState.h"
#include "LutRawConverterAlgorithm.h"

namespace rawtone {

class CSrgbRawConverterAlgorithm final : public CLutRawConverterAlgorithm<CSrgbFactory>,
                                         public qvl::IPluginRelated,
                                         public qvl::ISerializable {
public:
    static constexpr unsigned kMembers = M_GAMMA | M_BLACK | M_WHITE | M_LEVELS | M_BITS | M_COLORSPACE;

    CSrgbRawConverterAlgorithm();
    QVL_IMPLEMENT_OBJECT(CSrgbRawConverterAlgorithm)
    int QueryInterface(const char* id, void** out) override;

    // Rebuilds and raises "ParamsUpdated" twice, as consumers of this
    // converter have always seen it.
    int SetBits(int bits) override;

    int GetPlugin(qvl::IQVLPlugin** out) override { return PluginOf(out); }
    int GetFormatId(qvl::IString** out) override { return FormatIdOf(out); }
    int Serialize(qvl::ISerializer* out) override;
    int WriteMetadata(qvl::ISimpleMap* map) override;

    void Restore(const ToneParams& p);

private:
    ToneTable BuildTable(const ToneParams& p) const override { return SrgbTable(p); }
};

}  // namespace rawtone
