/*
 * Turns what is known about a loaded video into one set of stereo and playback settings and writes
 * it into the video. Apply gathers the inputs, Decide weighs them without touching the video, and
 * Apply then calls the setters. Inside Decide the order of the steps is the precedence: a later
 * source overwrites an earlier one, so moving a block changes results. The metadata readers report
 * a missing key through found and a bad value through their return code, and such a failure ends
 * Apply before any setter has run.
 */
#include "StereoLayout.h"

#include "ClipSourceLog.h"
#include "VideoData.h"

#include <vk/IMetadataContainer.h>
#include <vk/IVideoData.h>

#include <qvl/helpers/Ref.h>
#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

#include <QGuiApplication>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace clipsource {

namespace {

const char* const kSplitTypeKey = "CommonSettings/1.0\\StereoSplitType";
const char* const kInvertedKey = "CommonSettings/1.0\\StereoInvertedFrames";
const char* const kHalfTimeKey = "CommonSettings/1.0\\HalfTime";
const char* const kTrajectoryKey = "Quobe/1.0\\TrajectoryName";
const char* const kOneWayKey = "Quobe/1.0\\IsOneWayTrajectory";
const char* const kLoopKey = "Quobe/1.0\\IsLoopVideo";
const char* const kFramesShiftKey = "CommonSettings/1.0\\FramesShift";

// The row index is the split type itself: 0 mono, 1 side by side, 2 frames shift, 3 over under.
// The metadata names and the option letters further down follow the same order, so a new type must
// be added to all three. Each marker ends in a separator or a dot, so _MONOCLE does not count as
// mono.
const char* const kSplitMarkers[4][6] = {
    {"_MONO_", "_MONO.", "-MONO_", "-MONO.", "_M_", "_M."},
    {"_SIDE_BY_SIDE_", "_SIDE_BY_SIDE.", "-SIDE_BY_SIDE_", "-SIDE_BY_SIDE.", "_SBS_", "_SBS."},
    {"_FRAMES_SHIFT_", "_FRAMES_SHIFT.", "-FRAMES_SHIFT_", "-FRAMES_SHIFT.", "_FS_", "_FS."},
    {"_OVER_UNDER_", "_OVER_UNDER.", "-OVER_UNDER_", "-OVER_UNDER.", "_OU_", "_OU."},
};
const char* const kHalfTimeMarkers[] = {"_HALF_", "_HALF.", "_SWINGING_", "_SWINGING."};

// The file name without folders, cut three characters after its last dot
// and upper-cased: the text the markers are sought in.
std::string MarkerText(const std::string& path)
{
    std::string name = FileSystem::GetFileName(path);
    const size_t dot = name.rfind('.');
    // Part of the extension stays so that markers ending in a dot can match: clip_ou.jpeg has its
    // last dot at 7, keeps 11 characters and becomes CLIP_OU.JPE.
    const size_t keep = dot == std::string::npos ? 3 : dot + 4;
    if (name.size() > keep)
        name.resize(keep);
    // Only ASCII letters change; the bytes of other UTF-8 characters pass through and the locale
    // plays no part.
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// The option's value when it was given with one.
bool HasOption(vk::ICommandLineParameters* options, const char* name)
{
    bool has = false;
    return options != nullptr && options->HasOption(name, &has) >= 0 && has;
}

// On every false return the caller's value is left as it was, which lets Decide keep an earlier
// setting.
bool OptionValue(vk::ICommandLineParameters* options, const char* name, std::string* value)
{
    // Asking for the value of an option that was not given is a failed
    // check, so the option itself is asked for first.
    if (!HasOption(options, name))
        return false;
    bool has = false;
    if (options->HasOptionValue(name, &has) < 0 || !has)
        return false;
    qvl::Ref<qvl::IString> text;
    if (options->GetOptionValue(name, text.OutParam()) < 0 || !text || text->GetString() == nullptr)
        return false;
    *value = text->GetString();
    return true;
}

// Qt updates this state as it processes input events, so it is the state Qt last heard of, not a
// direct query of the keyboard.
bool ShiftHeld() { return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; }

}  // namespace

// The marker that starts nearest the end of the name wins. For a_sbs_b_ou.mp4 the side by side
// marker is at 1 and the over under marker at 7, so the result is 3.
int StereoLayout::SplitTypeFromName(const std::string& fileName)
{
    const std::string text = MarkerText(fileName);
    int best = -1;
    long bestAt = -1;
    for (int type = 0; type < 4; ++type) {
        long at = -1;
        for (const char* marker : kSplitMarkers[type]) {
            const size_t found = text.rfind(marker);
            // A marker at position 0 does not count, there must be a name before it: _SBS_clip.mp4
            // gives -1.
            if (found != std::string::npos && found >= 1 && static_cast<long>(found) > at)
                at = static_cast<long>(found);
        }
        if (at > bestAt) {
            bestAt = at;
            best = type;
        }
    }
    return best;
}

bool StereoLayout::HalfTimeFromName(const std::string& fileName)
{
    const std::string text = MarkerText(fileName);
    // Unlike the split markers, position is irrelevant here: one marker anywhere is enough, even
    // at the start.
    for (const char* marker : kHalfTimeMarkers)
        if (text.find(marker) != std::string::npos)
            return true;
    return false;
}

int StereoLayout::ReadInt(qvl::ISimpleMap* metadata, const char* key, bool* found, int* value)
{
    QVL_RETURN_EPOINTER_IF_NULL(key);
    QVL_RETURN_EPOINTER_IF_NULL(found);
    QVL_RETURN_EPOINTER_IF_NULL(value);
    *found = false;
    if (metadata == nullptr)
        return 0;
    int read = 0;
    if (metadata->GetInt(key, &read) == qvl::STATUS_KEY_ABSENT)
        return 0;
    *found = true;
    *value = read;
    return 0;
}

int StereoLayout::ReadBool(qvl::ISimpleMap* metadata, const char* key, bool* found, bool* value)
{
    QVL_RETURN_EPOINTER_IF_NULL(value);
    int read = 0;
    QVL_FORWARD_FAILURE(ReadInt(metadata, key, found, &read));
    if (!*found)
        return 0;
    // found is already true when a value such as 2 fails here, so callers must look at the return
    // code before found.
    QVL_RETURN_FAIL_IF(read != 0 && read != 1);
    *value = read == 1;
    return 0;
}

int StereoLayout::ReadText(qvl::ISimpleMap* metadata, const char* key, bool* found, std::string* value)
{
    QVL_RETURN_EPOINTER_IF_NULL(key);
    QVL_RETURN_EPOINTER_IF_NULL(found);
    QVL_RETURN_EPOINTER_IF_NULL(value);
    *found = false;
    if (metadata == nullptr)
        return 0;
    qvl::Ref<qvl::IString> text;
    if (metadata->GetString(key, text.OutParam()) == qvl::STATUS_KEY_ABSENT)
        return 0;
    // A key that is present but yields no text is an error, unlike an absent key, which is a
    // normal result.
    QVL_RETURN_EPOINTER_IF_NULL(text.Get());
    QVL_RETURN_EPOINTER_IF_NULL(text->GetString());
    *found = true;
    *value = text->GetString();
    return 0;
}

int StereoLayout::GetSplitTypeFromVideoMetadata(qvl::ISimpleMap* metadata, bool* found, int* splitType)
{
    QVL_RETURN_EPOINTER_IF_NULL(splitType);
    std::string text;
    QVL_FORWARD_FAILURE(ReadText(metadata, kSplitTypeKey, found, &text));
    if (!*found)
        return 0;
    static const char* const names[] = {"mono", "side-by-side", "frames-shift", "over-under"};
    for (int type = 0; type < 4; ++type) {
        if (text == names[type]) {
            *splitType = type;
            return 0;
        }
    }
    // An unknown name is reported as not found rather than as a failure, so Decide falls back to
    // the file name and the default.
    CLIPSOURCE_LOG(qvl::LOG_WARN, "CVideoDataLoader::GetSplitTypeFromVideoMetadata")
        << "Unknown split type in movie metadata!";
    *found = false;
    return 0;
}

// Accepts "+12" and "-3"; rejects an empty text, a lone sign, "3.5" and leading blanks. On false
// the value is untouched.
bool StereoLayout::ParseFramesShift(const std::string& text, int* value)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

int StereoLayout::Decide(qvl::ISimpleMap* metadata, const std::string& fileName, int defaultSplitType,
                         vk::ICommandLineParameters* options, bool shiftHeld, int frameCount, StereoSettings* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // Everything is collected in a local copy, so a failing read leaves the caller's settings
    // unchanged.
    StereoSettings s;
    std::string value;

    bool found = false;
    QVL_FORWARD_FAILURE(GetSplitTypeFromVideoMetadata(metadata, &found, &s.splitType));
    if (found) {
        s.splitFromMetadata = true;
    } else {
        const int marked = SplitTypeFromName(fileName);
        s.splitType = marked >= 0 ? marked : defaultSplitType;
    }
    if (OptionValue(options, "split", &value)) {
        // Any value given with the option removes the metadata mark, even an unknown letter, which
        // leaves the type as it was.
        s.splitFromMetadata = false;
        static const char* const letters[] = {"m", "s", "f", "o"};
        for (int type = 0; type < 4; ++type)
            if (value == letters[type])
                s.splitType = type;
    }

    QVL_FORWARD_FAILURE(ReadBool(metadata, kInvertedKey, &found, &s.inverted));
    if (!found)
        s.inverted = false;
    s.invertedFromMetadata = found;

    QVL_FORWARD_FAILURE(ReadBool(metadata, kHalfTimeKey, &found, &s.halfTime));
    s.halfTimeFromMetadata = found;
    if (!found)
        s.halfTime = HalfTimeFromName(fileName);
    // The bare option switches half time on; only the values false and 0 switch it off.
    if (HasOption(options, "half")) {
        s.halfTime = true;
        s.halfTimeFromMetadata = false;
        if (OptionValue(options, "half", &value) && (value == "false" || value == "0"))
            s.halfTime = false;
    }

    // From here on metadata comes after the options, so a Swinging trajectory overrides both split
    // and half.
    QVL_FORWARD_FAILURE(ReadText(metadata, kTrajectoryKey, &found, &value));
    if (found && value == "Swinging") {
        s.splitType = 2;
        s.splitFromMetadata = true;
        s.halfTime = true;
        s.halfTimeFromMetadata = false;
    }
    bool flag = false;
    QVL_FORWARD_FAILURE(ReadBool(metadata, kOneWayKey, &found, &flag));
    if (found) {
        s.halfTime = flag;
        s.halfTimeFromMetadata = true;
    }
    // Read after the one-way key, so when both exist this one decides half time. Without the key
    // loop is true and half time stays as it was.
    QVL_FORWARD_FAILURE(ReadBool(metadata, kLoopKey, &found, &flag));
    s.loop = found ? flag : true;
    if (found) {
        s.halfTime = flag;
        s.halfTimeFromMetadata = true;
    }

    if (shiftHeld) {
        s.splitFromMetadata = false;
        s.invertedFromMetadata = false;
        s.halfTimeFromMetadata = false;
    }

    if (!s.halfTime && s.loop) {
        s.round = true;
    } else {
        s.round = false;
        if (s.splitType == 2) {
            s.setMonoFramesShift = true;
            // With 120 frames the shift is 30 in half time and 60 otherwise; the division drops
            // any remainder.
            s.monoFramesShift = s.halfTime ? frameCount / 4 : frameCount / 2;
        }
    }
    // Can only change round: the mono frames shift chosen above stays, and with half time on the
    // option is not consulted.
    if (!s.halfTime && OptionValue(options, "round", &value)) {
        if (value == "true" || value == "1")
            s.round = true;
        else if (value == "false" || value == "0")
            s.round = false;
    }

    int shift = 0;
    QVL_FORWARD_FAILURE(ReadInt(metadata, kFramesShiftKey, &found, &shift));
    s.framesShift = found ? shift : -3;
    // A given value of A hides framesshift even if it does not parse; the metadata shift or -3
    // then remains.
    if (OptionValue(options, "A", &value) || OptionValue(options, "framesshift", &value))
        ParseFramesShift(value, &s.framesShift);

    *out = s;
    return 0;
}

int StereoLayout::Apply(qvl::IObject* video, int defaultSplitType, qvl::IObject* options)
{
    QVL_RETURN_EPOINTER_IF_NULL(video);
    const bool shiftHeld = ShiftHeld();
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(video);
    QVL_RETURN_FAIL_IF_NULL(file.Get());
    qvl::Ref<qvl::IString> name;
    QVL_FORWARD_FAILURE(file->GetFileName(name.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(name.Get());
    QVL_RETURN_EPOINTER_IF_NULL(name->GetString());
    // An empty name is turned into a null pointer so that it fails the same way as a missing one.
    QVL_RETURN_EPOINTER_IF_NULL(*name->GetString() != '\0' ? name->GetString() : nullptr);
    qvl::Ref<vk::IVideoData6> data = qvl::QueryRef<vk::IVideoData6>(video);
    QVL_RETURN_EPOINTER_IF_NULL(data.Get());

    qvl::Ref<qvl::ISimpleMap> metadata;
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(video);
    if (container) {
        // Metadata that cannot be fetched counts as none, and the decision goes on with the other
        // sources.
        if (container->GetMetadata(metadata.OutParam()) < 0)
            metadata.Reset();
    }
    qvl::Ref<vk::ICommandLineParameters> parameters = options != nullptr
                                                          ? qvl::QueryRef<vk::ICommandLineParameters>(options)
                                                          : qvl::Ref<vk::ICommandLineParameters>();

    // The decision tells its own failure.
    StereoSettings s;
    if (const int decided = Decide(metadata.Get(), name->GetString(), defaultSplitType, parameters.Get(), shiftHeld,
                                   data->GetFrameCount(), &s);
        decided < 0)
        return decided;
    data->SetSplitType(s.splitType, s.splitFromMetadata);
    data->SetInvertedFrames(s.inverted, s.invertedFromMetadata);
    // The metadata mark is passed on only when half time is off; a half time that is on is stored
    // as not coming from metadata.
    data->SetHalfTime(s.halfTime, s.halfTimeFromMetadata && !s.halfTime);
    if (s.setMonoFramesShift)
        data->SetMonoFramesShift(s.monoFramesShift);
    data->SetRound(s.round, false);
    data->SetFramesShift(s.framesShift, false);
    return 0;
}

}  // namespace clipsource
