// The ray tracing renderer's own faces: the renderer ("IOptixRenderer/2.0")
// with its reflection count, and the view scene that carries the stone's
// refractive index and the inclusion colour. The settings panel and the
// renderer's saved state reach the tracer only through these.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <cstdint>

class IImmersionScene;
class IReprojectionsRenderer;

namespace vk {

struct IOptixRendererViewScene : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IOptixRendererViewScene/1.0")
    // The LightTracer scene, no reference added; null when none was built.
    virtual int GetScene(IImmersionScene** out) = 0;
    virtual int SetRefractiveIndex(int layer, double refractiveIndex, double absorption) = 0;
    virtual int GetRefractiveIndex(int layer, double* refractiveIndex, double* absorption) = 0;
    virtual int NotifyUpdated() = 0;
    // "Updated": the refractive index or the inclusion colour changed.
    virtual void UpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IOptixRendererViewScene() = default;
};

struct IOptixRendererViewScene1 : IOptixRendererViewScene {
    QVL_INTERFACE_ID("com.velquor.vk.IOptixRendererViewScene/1.1")
    virtual int SetInclusionColor(float red, float green, float blue) = 0;
    virtual int GetInclusionColor(float* red, float* green, float* blue) = 0;

protected:
    ~IOptixRendererViewScene1() = default;
};

struct IOptixRenderer3 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IOptixRenderer/2.0")
    // The tracer, no reference added; null while a scene is being set up.
    virtual int GetImmersionRenderer(IReprojectionsRenderer** out) = 0;
    virtual int GetViewScene(IOptixRendererViewScene1** out) = 0;
    virtual int NotifyUpdated() = 0;
    virtual void SetReflectionCount(int32_t count) = 0;
    virtual int32_t GetReflectionCount() = 0;

protected:
    ~IOptixRenderer3() = default;
};

}  // namespace vk
