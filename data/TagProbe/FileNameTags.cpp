/*
 * Picks camera settings out of a file name with regular expressions and substring searches and
 * stores them as text in the caller's table. ParseFileName looks for aperture, shutter time and
 * sensitivity in that order, so colour correction is recorded only once all three were found. The
 * two mode functions share DetectFirst, which falls back on the first name of its list.
 */
#include "FileNameTags.h"

#include <algorithm>
#include <regex>

namespace TagProbe {

namespace {

struct Patterns {
    std::regex aperture{"AV([0-9]+[.]*[0-9]*[+])"};
    std::regex shutter{"TV([0-9]+[-.]*[0-9]*[+])"};
    std::regex sensitivity{"ISO([0-9]+)"};
};

// Compiled once for the whole library; the initialisation of a function's
// static is guarded, so parsers on several threads may meet here first.
const Patterns& FileNamePatterns()
{
    static const Patterns patterns;
    return patterns;
}

bool Find(const std::string& name, const std::regex& pattern, std::string* match)
{
    std::smatch found;
    if (!std::regex_search(name, found, pattern))
        return false;
    *match = found.str(0);
    return true;
}

// The order of the list decides, not the position in the file name. A longer name must therefore
// stand before one it contains: with "Highlights" ahead of "HighlightsSuppression" the longer one
// could never be chosen. The list must not be empty, as its first name is the default.
bool DetectFirst(const std::string& name, std::initializer_list<const char*> names, const char* key, ItemTable& table)
{
    const char* chosen = *names.begin();
    for (const char* candidate : names) {
        if (name.find(candidate) != std::string::npos) {
            chosen = candidate;
            break;
        }
    }
    table[key] = chosen;
    return true;
}

}  // namespace

bool ParseFileName(const std::string& name, ItemTable& table)
{
    const Patterns& patterns = FileNamePatterns();
    std::string match;
    if (!Find(name, patterns.aperture, &match))
        return false;
    // Cuts the two letters in front and the plus sign behind: "AV5.6+" gives "5.6".
    table["Av"] = match.substr(2, match.size() - 3);
    if (!Find(name, patterns.shutter, &match))
        return false;
    std::string shutter = match.substr(2, match.size() - 3);
    // "TV1-250+" becomes 1/250, and a dot becomes a double quote, so "TV0.5+" becomes 0"5.
    std::replace(shutter.begin(), shutter.end(), '.', '"');
    std::replace(shutter.begin(), shutter.end(), '-', '/');
    table["Tv"] = shutter;
    if (!Find(name, patterns.sensitivity, &match))
        return false;
    table["ISO"] = match.substr(3);
    table["ColorCorrection"] = name.find("_CC") != std::string::npos ? "True" : "False";
    return true;
}

bool DetectHdrMode(const std::string& name, ItemTable& table)
{
    return DetectFirst(name,
                       {"NoHDR", "HighlightsSuppression", "FHDR", "HQHDR", "Highlights", "+1-2", "+2-3", "Natural",
                        "ArtStandard", "ArtVivid", "ArtBold", "ArtEmbossed"},
                       "HDRMode", table);
}

bool DetectShotMode(const std::string& name, ItemTable& table)
{
    return DetectFirst(name, {"Shot", "LV"}, "ShotMode", table);
}

}  // namespace TagProbe
