// The outcome of one block read: which frames were asked for and the frozen
// images that came out, in ascending frame order (a wrapped tail first).
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>

#include <cstdint>
#include <vector>

namespace videoserializer {

struct VideoResult {
    int32_t code = -2;
    uint64_t start = 0;
    uint64_t count = 0;
    bool forward = true;
    std::vector<int32_t> indices;
    qvl::Ref<qvl::ICollection> images;
};

}  // namespace videoserializer
