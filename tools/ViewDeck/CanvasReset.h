// Puts a view's canvas back: no shift, and with `withScale` the scale 1. A
// view without layers keeps what it has.
#pragma once

#include <vk/client/IDataView.h>

namespace viewdeck {

inline void ResetCanvas(vk::IDataView2* view, bool withScale)
{
    int count = 0;
    if (view == nullptr || view->GetLayersCount(&count) < 0 || count == 0)
        return;
    const float zero[2] = {0.0f, 0.0f};
    view->SetCanvasShift(zero);
    if (withScale)
        view->SetScale(1.0f);
}

}  // namespace viewdeck
