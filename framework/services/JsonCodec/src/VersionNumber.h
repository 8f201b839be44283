// Version texts of the form major.minor[.patch][-prerelease][+build].
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace netvole {

class bad_format_exception : public std::runtime_error {
public:
    bad_format_exception() : std::runtime_error("Bad version format.") {}
};

struct VersionNumber {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    std::string preRelease;
    std::string build;
};

// Fills the record or throws bad_format_exception (also for a number that
// does not fit 32 bits).
void ParseVersionText(const std::string& text, VersionNumber& out);
// The parsed version, or the default record (0.0.0) for a bad text.
VersionNumber ParseVersionOrZero(const std::string& text);

}  // namespace netvole
