// Where a single image of w by h pixels lies on the canvas: centred on the
// origin (the odd column or row on the positive side), one unit per pixel.
#pragma once

#include <vk/client/IContext.h>

#include <qvl/helpers/Ref.h>

namespace layers {

inline vk::RectF CentredRect(int width, int height)
{
    return vk::RectF{static_cast<float>(-(width / 2)), static_cast<float>(-(height / 2)), static_cast<float>(width),
                     static_cast<float>(height)};
}

// Hands out image, placed by CentredRect; the rect is set even when out is
// null, which still fails.
template <class TImage, class TOut>
int HandOutCentred(qvl::Ref<TImage>& image, vk::RectF* rect, TOut** out)
{
    *rect = CentredRect(image->GetWidth(), image->GetHeight());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = image.Detach();
    return qvl::STATUS_OK;
}

}  // namespace layers
