/*
 * Compares the numbers that two frames' metadata record and tells whether one moved by more than
 * its tolerance. The walk runs over the previous map: each key is cut to its last part, which a
 * tolerance table turns into a limit, and a negative limit skips the value. Doubt counts as
 * change, so a missing map, iterator or value gives true.
 */
#include "MicroscopeState.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

namespace parallax {

double ToleranceIn(const StateTolerance* table, size_t rows, const char* lastKeyPart)
{
    if (lastKeyPart == nullptr)
        return -1.0;
    for (size_t i = 0; i < rows; ++i)
        if (std::strcmp(table[i].lastKeyPart, lastKeyPart) == 0)
            return table[i].tolerance;
    return -1.0;
}

double GetStateValueTolerance(const char* lastKeyPart)
{
    static const StateTolerance kTolerances[] = {
        {"Zoom", 0.1},       {"Aperture", 0.9},   {"ZPos", 0.001},     {"LeftExpTime", 1.0}, {"RightExpTime", 1.0},
        {"LeftGain", 0.0},   {"RightGain", 0.0},  {"dX", 0.005},       {"dY", 0.005},        {"dRX", 0.005},
        {"dRY", 0.005},      {"SpinX", 0.00001},  {"SpinY", 0.00001},  {"SpinZ", 0.00001},   {"SpinT", 0.00001},
        {"TransX", 0.00001}, {"TransY", 0.00001}, {"TransZ", 0.00001}, {"Magn", 0.00001},
    };
    return ToleranceIn(kTolerances, lastKeyPart);
}

namespace {

// Cuts the key at its backslashes and keeps the final piece: A\B\Zoom gives Zoom. A null or empty
// key gives an empty string, which no row of kTolerances matches.
std::string LastKeyPart(const char* key)
{
    std::istringstream parts(key ? key : "");
    std::string part, last;
    while (std::getline(parts, part, '\\'))
        last = part;
    return last;
}

}  // namespace

bool HasMicroscopeStateChanged(qvl::Ref<qvl::ISimpleMap> previous, qvl::Ref<qvl::ISimpleMap> current)
{
    return HasMicroscopeStateChanged(std::move(previous), std::move(current), &GetStateValueTolerance);
}

bool HasMicroscopeStateChanged(qvl::Ref<qvl::ISimpleMap> previous, qvl::Ref<qvl::ISimpleMap> current,
                               StateToleranceTable tolerances)
{
    if (!previous || !current)
        return true;
    qvl::Ref<qvl::ISimpleMapIterator> it;
    if (previous->GetIterator(it.OutParam()) < 0 || !it)
        return true;
    bool end = false;
    while (it->IsEnd(&end) >= 0 && !end) {
        const char* key = it->GetKey();
        const double tolerance = tolerances(LastKeyPart(key).c_str());
        // A tolerance of 0.0, as for LeftGain, still compares and accepts equal values alone. With
        // 0.1 for Zoom, 2.0 to 2.05 passes and 2.0 to 2.2 is a change.
        if (tolerance >= 0.0) {
            double before = 0.0, now = 0.0;
            if (previous->GetDouble(key, &before) != 0)
                return true;
            // A value the new frame no longer records is no longer known to
            // be the same.
            if (current->GetDouble(key, &now) != 0)
                return true;
            if (std::fabs(now - before) > tolerance)
                return true;
        }
        if (it->Next() < 0)
            break;
    }
    return false;
}

bool IsMetadataEmpty(qvl::Ref<qvl::ISimpleMap> map)
{
    if (!map)
        return true;
    qvl::Ref<qvl::ISimpleMapIterator> it;
    if (map->GetIterator(it.OutParam()) < 0 || !it)
        return true;
    // Starting from true makes an iterator that cannot answer count as empty.
    bool end = true;
    it->IsEnd(&end);
    return end;
}

}  // namespace parallax
