// Putting a data view into the shape of a stone view preset for one model:
// the first of the model's stone layers draws the stone alone with the
// OpenSceneGraph renderer; the second is hidden, draws only the inclusions
// with that renderer, or draws stone and inclusions with the GPU ray tracer.
#pragma once

#include <vk/ITriModel.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>

namespace stoneview {

// 0 the OpenSceneGraph renderer, 1 the GPU ray tracer, else "Unknown
// renderer type".
const char* RendererClassId(int index);

// Creates the model's missing layers (through the application) and sets
// their renderers, node visibility and layer visibility; records nothing.
// 0, or the first failure, the steps before it left in effect.
int ApplyPresetToView(vk::IApplication2* application, int preset, vk::ITriModel* model, vk::IDataView2* view);

}  // namespace stoneview
