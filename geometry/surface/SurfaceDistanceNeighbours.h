// The order in which a distance query visits the blocks around the point's own block.
#pragma once

#include <vector>

struct BlockOffset {
    int dx, dy, dz;
    double length;  // in blocks
};

// Blocks farther than this on any axis are left to the search over all elements.
constexpr int kNeighbourReach = 4;

// Every offset with components from -4 to 4 except (0, 0, 0), by non-decreasing squared length.
const std::vector<BlockOffset>& neighbourBlockOffsets();
