// The standard initial tables of Blowfish.
#pragma once

#include <cstdint>

namespace qvl {
namespace internal {

extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];

}  // namespace internal
}  // namespace qvl
