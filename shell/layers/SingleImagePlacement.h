// Where a single image of w by h pixels lies on the canvas: centred on the
// origin (the odd column or row on the positive side), one unit per pixel.
#pragma once

#include <vk/client/IContext.h>

namespace layers {

inline vk::RectF CentredRect(int width, int height)
{
    return vk::RectF{static_cast<float>(-(width / 2)), static_cast<float>(-(height / 2)), static_cast<float>(width),
                     static_cast<float>(height)};
}

}  // namespace layers
