// The Linear converter: keeps the top eight of the significant bits.
#pragma once

#include "ConverterFactories.h"
#include "ConverterState.h"
#include "SimpleRawConverterAlgorithm.h"

namespace rawtone {

// Needs no table and adds no state of its own to the base, so a new bit depth requires no rebuild.
class CLinearRawConverterAlgorithm final : public CSimpleRawConverterAlgorithm<CLinearFactory>,
                                           public qvl::IPluginRelated,
                                           public qvl::ISerializable {
public:
    QVL_IMPLEMENT_OBJECT(CLinearRawConverterAlgorithm)
    int QueryInterface(const char* id, void** out) override;

    int GetPlugin(qvl::IQVLPlugin** out) override { return PluginOf(out); }
    int GetFormatId(qvl::IString** out) override { return FormatIdOf(out); }
    int Serialize(qvl::ISerializer* out) override;
    int WriteMetadata(qvl::ISimpleMap* map) override;
    // The depth is read on every call. Keeping the top eight of 12 bits drops the lowest four:
    // 4095 becomes 255 and 15 becomes 0.
    int MapSamples(const SampleRegion& region) override { return MapByShift(CurrentBits(), region); }
};

}  // namespace rawtone
