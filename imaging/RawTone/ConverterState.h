// What the converters share in describing and storing themselves: the
// metadata entries, the serialised members and the check of a stored form
// before it becomes a converter.
#pragma once

#include "ToneCurves.h"

// The metadata entry naming the converter that made an image or stack.
#define RAWTONE_ROOT_KEY "VK/1.0\\Image\\RAWConverter"

#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <string>

namespace rawtone {

// Writes entries below "VK/1.0\Image\RAWConverter\<keyName>\".
class MetadataWriter {
public:
    // Sets "VK/1.0\Image\RAWConverter" to the key name, or to `entry` where
    // the converter's entry names another version than its keys (the gamma
    // converter's "Gamma/1.0" over "Gamma/1.1" keys, which stored files and
    // other stations read).
    MetadataWriter(qvl::ISimpleMap* map, const char* keyName, const char* entry = nullptr);
    void Double(const char* name, double value);
    void Int(const char* name, int value);
    void String(const char* name, const char* value);

private:
    std::string Key(const char* name) const;
    qvl::ISimpleMap* m_map;
    std::string m_prefix;
};

// Which members a converter stores, in the order it writes and reads them.
enum Member : unsigned {
    M_GAMMA = 1u << 0,
    M_BLACK = 1u << 1,
    M_WHITE = 1u << 2,
    M_LEVELS = 1u << 3,
    M_BITS = 1u << 4,
    M_AUTO = 1u << 5,
    M_CONTRAST = 1u << 6,
    M_SHIFTS = 1u << 7,
    M_COLORSPACE = 1u << 8,
};

void WriteMembers(qvl::ISerializer* out, unsigned members, const ToneParams& p, bool autoContrast);
// Members that are missing keep what `p` holds.
void ReadMembers(qvl::IDeserializer* in, unsigned members, ToneParams* p, bool* autoContrast);

// A stored form is refused when no table can be built from it: fewer than
// two entries (the levels divide by the entries less one) or more than
// kMaxLevels, bits outside 1..31 (levels of 2^bits - 1 in 32-bit entries),
// or a colour-space code outside 1..6 (no plane to map). Any gamma and any
// pair of points give a table, as they do through the setters.
bool IsUsable(const ToneParams& p, unsigned members);

}  // namespace rawtone
