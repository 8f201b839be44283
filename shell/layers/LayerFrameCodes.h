// Which picture of a left/right pair a render pass shows.
#pragma once

#include <vk/client/IContext.h>

namespace layers {

enum class Eye { None, Left, Right };

// Left for the left eye and the first mono picture (and 3), right for the
// right eye and the second mono picture.
inline Eye EyeOfFrame(int frame)
{
    switch (frame) {
    case 1:
    case 3:
    case 4:
        return Eye::Left;
    case 2:
    case 5:
        return Eye::Right;
    default:
        return Eye::None;
    }
}

}  // namespace layers
