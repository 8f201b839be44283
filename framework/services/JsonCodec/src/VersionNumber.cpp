#include "VersionNumber.h"

#include <limits>
#include <regex>

namespace netvole {

namespace {

int32_t ToNumber(const std::string& digits)
{
    // The pattern allows digits only; anything past 32 bits is not a version.
    if (digits.size() > 10)
        throw bad_format_exception();
    const long long value = std::stoll(digits);
    if (value > std::numeric_limits<int32_t>::max())
        throw bad_format_exception();
    return static_cast<int32_t>(value);
}

}  // namespace

void ParseVersionText(const std::string& text, VersionNumber& out)
{
    static const std::regex pattern(R"((\d+)\.(\d+)(?:\.(\d+))?(?:\-([\dA-Za-z\-\.]+))?(?:\+([\dA-Za-z\-\.]+))?)");
    // The regular expression engine recurses per character: a version read
    // from a document is bounded before it reaches it.
    const size_t kLongestVersion = 256;
    std::smatch match;
    if (text.size() > kLongestVersion || !std::regex_match(text, match, pattern))
        throw bad_format_exception();
    VersionNumber parsed;
    parsed.major = ToNumber(match[1].str());
    parsed.minor = ToNumber(match[2].str());
    parsed.patch = match[3].matched ? ToNumber(match[3].str()) : 0;
    parsed.preRelease = match[4].str();
    parsed.build = match[5].str();
    out = parsed;
}

VersionNumber ParseVersionOrZero(const std::string& text)
{
    VersionNumber version;
    try {
        ParseVersionText(text, version);
    } catch (const bad_format_exception&) {
        return VersionNumber();
    }
    return version;
}

}  // namespace netvole
