// The plug-in's own interface as other plug-ins see it, for the files that
// also use the client's headers. Both headers name a role type UserRole in
// namespace coop (an enum here, a 32-bit integer in the client's records);
// the interface itself takes plain ints, so its enum is renamed on the way in
// and the client's name stays the one in use.
#pragma once

#include <coop/CoopTypes.h>

#define UserRole SharedSessionUserRole
#include <vk/coopplugin/ISharedSession.h>
#undef UserRole
