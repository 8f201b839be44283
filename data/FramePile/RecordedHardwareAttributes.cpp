/*
 * Writes a recorded-hardware record into a metadata map as named entries. The two bases give eight
 * entries each and the other fields eleven, 27 in all.
 */
#include <FramePile/HardwareAttributesMap.h>

#include <qvl/Result.h>

namespace vk {
namespace server {

// prefix is joined to the field name with one backslash, so the prefix BasisLeft gives the key
// BasisLeft\SpinX. The prefix keeps the left and right values apart in the one map, and readers
// must use the same keys.
int BasisToMap(qvl::ISimpleMap* map, const std::string& prefix, const HardwareBasis& basis)
{
    QVL_RETURN_EPOINTER_IF_NULL(map);
    map->SetDouble((prefix + "\\SpinX").c_str(), basis.SpinX);
    map->SetDouble((prefix + "\\SpinY").c_str(), basis.SpinY);
    map->SetDouble((prefix + "\\SpinZ").c_str(), basis.SpinZ);
    map->SetDouble((prefix + "\\SpinT").c_str(), basis.SpinT);
    map->SetDouble((prefix + "\\TransX").c_str(), basis.TransX);
    map->SetDouble((prefix + "\\TransY").c_str(), basis.TransY);
    map->SetDouble((prefix + "\\TransZ").c_str(), basis.TransZ);
    map->SetDouble((prefix + "\\Magn").c_str(), basis.Magn);
    return qvl::STATUS_OK;
}

int RecordedHardwareAttributesToMap(const RecordedHardwareAttributes* attributes, qvl::ISimpleMap* map)
{
    // Both pointers are checked before the first write, so a null record leaves the map as it was.
    QVL_RETURN_EPOINTER_IF_NULL(attributes);
    QVL_RETURN_EPOINTER_IF_NULL(map);
    BasisToMap(map, "BasisLeft", attributes->BasisLeft);
    BasisToMap(map, "BasisRight", attributes->BasisRight);
    map->SetDouble("Zoom", attributes->Zoom);
    map->SetDouble("Aperture", attributes->Aperture);
    map->SetInt("LeftExpTime", attributes->LeftExpTime);
    map->SetInt("RightExpTime", attributes->RightExpTime);
    map->SetInt("LeftGain", attributes->LeftGain);
    map->SetInt("RightGain", attributes->RightGain);
    map->SetDouble("dX", attributes->dX);
    map->SetDouble("dY", attributes->dY);
    map->SetDouble("dRX", attributes->dRX);
    map->SetDouble("dRY", attributes->dRY);
    map->SetDouble("ZPos", attributes->ZPos);
    return qvl::STATUS_OK;
}

}  // namespace server
}  // namespace vk
