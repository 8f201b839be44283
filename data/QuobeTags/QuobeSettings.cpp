/*
 * Turns the Quobe keys of a metadata map into CommonSettings keys, written back to the same map.
 * ReadCode first reduces the stage and trajectory words to codes; MapQuobeSettings then lets a
 * stereo flag decide alone, or else combines the two codes. Words it does not know are not errors:
 * they act as the Other values and lead to fewer keys or none.
 */
#include "QuobeSettings.h"

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>

#include <climits>
#include <map>
#include <string>

namespace QuobeTags {

namespace {

enum Stage { OtherStage = 0, VerticalPins = 1, JewelleryGimbal = 2 };
enum Trajectory { OtherTrajectory = 0, FullRotation = 1, Swinging = 2, Eight = 3, Oval = 4 };

// The code of a word key: 0 for an unknown word; *present false when absent.
int ReadCode(qvl::ISimpleMap* map, const char* key, const std::map<std::string, int>& words, bool* present, int* code)
{
    qvl::Ref<qvl::IString> text;
    const int found = map->GetString(key, text.OutParam());
    *present = found != qvl::STATUS_KEY_ABSENT;
    *code = 0;
    if (!*present)
        return 0;
    // Only an absent key counts as a normal miss. Another failure that leaves no text ends here
    // with a negative-style status for the caller to pass on.
    QVL_RETURN_EPOINTER_IF_NULL(text.Get());
    QVL_RETURN_EPOINTER_IF_NULL(text->GetString());
    auto word = words.find(text->GetString());
    if (word != words.end())
        *code = word->second;
    return 0;
}

}  // namespace

int MapQuobeSettings(qvl::ISimpleMap* map)
{
    QVL_RETURN_EPOINTER_IF_NULL(map);
    // Settings already in the map win: nothing is overwritten. A map without ISimpleMap2 cannot be
    // asked, so it goes straight to the mapping.
    if (qvl::Ref<qvl::ISimpleMap2> keyed = qvl::QueryRef<qvl::ISimpleMap2>(map)) {
        bool has = false;
        keyed->HasKey("CommonSettings", &has);
        if (has)
            return 0;
    }
    bool stagePresent = false, trajectoryPresent = false;
    int stage = 0, trajectory = 0;
    // A key whose text cannot be had ends the mapping with the one line that
    // ReadCode printed.
    int read = ReadCode(map, "Quobe/1.0\\StageHardwareType",
                        {{"VerticalPins", VerticalPins}, {"JewelleryGimbal", JewelleryGimbal}}, &stagePresent, &stage);
    if (read < 0)
        return read;
    read = ReadCode(map, "Quobe/1.0\\TrajectoryName",
                    {{"Full rotation", FullRotation}, {"Swinging", Swinging}, {"Eight", Eight}, {"Oval", Oval}},
                    &trajectoryPresent, &trajectory);
    if (read < 0)
        return read;
    int stereo = 0;
    const bool stereoPresent = map->GetInt("Quobe/1.0\\IsStereo", &stereo) != qvl::STATUS_KEY_ABSENT;
    // With none of the three deciding keys there is nothing to derive from, and the map stays
    // unchanged.
    if (!stereoPresent && !stagePresent && !trajectoryPresent)
        return 0;
    int frames = 0, amplitude = 0;
    if (map->GetInt("Quobe/1.0\\FramesCount", &frames) == qvl::STATUS_KEY_ABSENT)
        frames = 0;
    if (map->GetInt("Quobe/1.0\\XAmplitude", &amplitude) == qvl::STATUS_KEY_ABSENT)
        amplitude = 0;
    // Side-by-side frames already hold both views, so stage and trajectory are ignored and no
    // shift is written.
    if (stereoPresent && stereo != 0) {
        map->SetString("CommonSettings/1.0\\StereoSplitType", "side-by-side");
        map->SetInt("CommonSettings/1.0\\StereoInvertedFrames", 0);
        return 0;
    }
    if (stage == VerticalPins || stage == JewelleryGimbal) {
        if (trajectory == FullRotation) {
            // 5.4 of 360 degrees is 3 frames in 200: 250 frames give 3.75, stored as 3.
            map->SetString("CommonSettings/1.0\\StereoSplitType", "frames-shift");
            // A pair is 5.4 degrees of a full turn apart.
            map->SetInt("CommonSettings/1.0\\FramesShift", static_cast<int>(frames / 200.0 * 3.0));
            map->SetInt("CommonSettings/1.0\\HalfTime", 0);
        } else if (trajectory == Swinging) {
            map->SetString("CommonSettings/1.0\\StereoSplitType", "frames-shift");
            map->SetInt("CommonSettings/1.0\\HalfTime", 1);
            // Truncated toward zero, within what a shift can hold: the
            // counts come from the file, and their quotient may not fit.
            const double exact = amplitude > 0 ? frames * 5.4 * 0.5 / amplitude : 0;
            // The limits are tested before the cast because converting an out-of-range double to
            // int is undefined. With 100 frames and amplitude 40, exact is 6.75 and the shift 6; a
            // zero or negative amplitude gives 0.
            const int shift = exact >= double(INT_MAX)   ? INT_MAX
                              : exact <= double(INT_MIN) ? INT_MIN
                                                         : static_cast<int>(exact);
            map->SetInt("CommonSettings/1.0\\FramesShift", shift);
        } else if (trajectory == Eight || trajectory == Oval) {
            map->SetInt("CommonSettings/1.0\\HalfTime", 0);
        }
    } else if (trajectory == FullRotation || trajectory == Eight || trajectory == Oval) {
        // Without a known stage no split type or shift is set, and Swinging writes nothing at all.
        map->SetInt("CommonSettings/1.0\\HalfTime", 0);
    }
    return 0;
}

}  // namespace QuobeTags
