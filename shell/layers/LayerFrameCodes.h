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

// The eye of the pass that context draws; None without a context or a frame.
inline Eye EyeOfContext(vk::IContext* context)
{
    int frame = 0;
    if (context == nullptr || context->GetFrame(&frame) < 0)
        return Eye::None;
    return EyeOfFrame(frame);
}

}  // namespace layers
