/*
 * Turns converter settings into metadata entries, and into stored members and back. A mask of
 * Member bits picks the members, and WriteMembers and ReadMembers go through it with the same
 * names and order, so a change to one needs the same change in the other. ReadMembers takes values
 * as they come; IsUsable judges them afterwards, before a table is built.
 */
#include "ConverterState.h"

namespace rawtone {

// Keeps the bare map pointer, so the map must outlive the writer, and neither map nor keyName may
// be null. With keyName "GammaContrast/1.1", the value Gamma lands under
// "VK/1.0\Image\RAWConverter\GammaContrast/1.1\Gamma".
MetadataWriter::MetadataWriter(qvl::ISimpleMap* map, const char* keyName, const char* entry)
    : m_map(map), m_prefix(std::string(RAWTONE_ROOT_KEY) + "\\" + keyName + "\\")
{
    m_map->SetString(RAWTONE_ROOT_KEY, entry != nullptr ? entry : keyName);
}

std::string MetadataWriter::Key(const char* name) const { return m_prefix + name; }
void MetadataWriter::Double(const char* name, double value) { m_map->SetDouble(Key(name).c_str(), value); }
void MetadataWriter::Int(const char* name, int value) { m_map->SetInt(Key(name).c_str(), value); }
void MetadataWriter::String(const char* name, const char* value)
{
    // ColorSpaceName returns null for a code it does not know; the entry is then written empty
    // instead of being left out.
    m_map->SetString(Key(name).c_str(), value != nullptr ? value : "");
}

// The flag is passed beside the parameters because ToneParams does not carry it; without M_AUTO in
// the mask its value is ignored.
void WriteMembers(qvl::ISerializer* out, unsigned members, const ToneParams& p, bool autoContrast)
{
    if (members & M_GAMMA)
        out->WriteDouble("Gamma", p.gamma);
    if (members & M_BLACK)
        out->WriteDouble("BlackPoint", p.blackPoint);
    if (members & M_WHITE)
        out->WriteDouble("WhitePoint", p.whitePoint);
    if (members & M_LEVELS)
        out->WriteInt("Levels", p.levels);
    if (members & M_BITS)
        out->WriteInt("Bits", p.bits);
    if (members & M_AUTO)
        out->WriteBool("AutoContrast", autoContrast);
    if (members & M_CONTRAST)
        out->WriteDouble("Contrast", p.contrast);
    // One bit stands for all three shifts, so they are stored together or not at all.
    if (members & M_SHIFTS) {
        out->WriteDouble("Highlights", p.highlights);
        out->WriteDouble("Midtones", p.midtones);
        out->WriteDouble("Shadows", p.shadows);
    }
    if (members & M_COLORSPACE)
        out->WriteInt("TargetColorSpace", p.colorSpace);
}

void ReadMembers(qvl::IDeserializer* in, unsigned members, ToneParams* p, bool* autoContrast)
{
    if (members & M_GAMMA)
        in->ReadDouble("Gamma", &p->gamma);
    if (members & M_BLACK)
        in->ReadDouble("BlackPoint", &p->blackPoint);
    if (members & M_WHITE)
        in->ReadDouble("WhitePoint", &p->whitePoint);
    if (members & M_LEVELS)
        in->ReadInt("Levels", &p->levels);
    if (members & M_BITS)
        in->ReadInt("Bits", &p->bits);
    // A caller with no use for the flag may pass null, and the entry is then not read.
    if ((members & M_AUTO) && autoContrast != nullptr)
        in->ReadBool("AutoContrast", autoContrast);
    if (members & M_CONTRAST)
        in->ReadDouble("Contrast", &p->contrast);
    if (members & M_SHIFTS) {
        in->ReadDouble("Highlights", &p->highlights);
        in->ReadDouble("Midtones", &p->midtones);
        in->ReadDouble("Shadows", &p->shadows);
    }
    if (members & M_COLORSPACE)
        in->ReadInt("TargetColorSpace", &p->colorSpace);
}

bool IsUsable(const ToneParams& p, unsigned members)
{
    // Checked whatever the mask says, unlike the two tests below: 32 bits are refused even for a
    // converter that does not store Bits.
    if (!ValidBits(p.bits))
        return false;
    if ((members & M_LEVELS) && !ValidLevels(p.levels))
        return false;
    if ((members & M_COLORSPACE) && ColorSpaceName(p.colorSpace) == nullptr)
        return false;
    return true;
}

}  // namespace rawtone
