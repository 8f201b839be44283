// Value types shared by the cooperative client and its users: colours and
// room roles, with their texts.
#pragma once

#include <cstdint>
#include <string>

namespace coop {

struct RGBColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

inline bool operator==(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

using UserRole = int32_t;
constexpr UserRole kRoleNone = 0;
constexpr UserRole kRoleGuest = 1;
constexpr UserRole kRoleListener = 2;
constexpr UserRole kRoleMaster = 3;

// Six lower-case hexadecimal digits, red first, no "#".
std::string RGBColorToText(const RGBColor& color);
// 0, 0, 0 for the empty text; a leading "#" is skipped; a text without six
// hexadecimal digits gives black as well, never an exception.
RGBColor RGBColorFromText(const std::string& text);

// "master", "listener", "guest", or "" for any other role.
const char* RoleName(UserRole role);
// The exact names above give 3, 2 and 1; every other text gives 0.
UserRole RoleFromName(const char* name);

}  // namespace coop
