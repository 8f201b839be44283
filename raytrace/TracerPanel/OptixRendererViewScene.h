// The LightTracer scene of one 3D model: the stone as layer 0 and its
// inclusions, built once at construction (on a set-up job's thread), with
// the two settings the user changes on it afterwards: the stone's refractive
// index and the inclusion colour.
#pragma once

#include "IOptixRenderer.h"

#include <LightTracerApi.h>

#include <vk/ITriModel.h>

#include <qvl/ObjectImpl.h>

namespace tracerpanel {
struct CollectedGeometry;
}

class COptixRendererViewScene : public vk::IOptixRendererViewScene1, public qvl::ObjectImpl {
public:
    static constexpr double kDefaultRefractiveIndex = 2.419;
    static constexpr float kInclusionAlpha = 50.0f / 255.0f;

    explicit COptixRendererViewScene(const vk::ITriModel* model);

    QVL_IMPLEMENT_OBJECT(COptixRendererViewScene)
    int QueryInterface(const char* id, void** out) override;

    int GetScene(IImmersionScene** out) override;
    int SetRefractiveIndex(int layer, double refractiveIndex, double absorption) override;
    int GetRefractiveIndex(int layer, double* refractiveIndex, double* absorption) override;
    int NotifyUpdated() override;
    QVL_IMPLEMENT_EVENT(vk::IOptixRendererViewScene, UpdatedEvent, "Updated")
    int SetInclusionColor(float red, float green, float blue) override;
    int GetInclusionColor(float* red, float* green, float* blue) override;

    virtual void FireUpdated();

    // The number of inclusions the scene holds; 0 without a scene.
    int InclusionCount();

private:
    int CreateScene(const vk::ITriModel* model);

    pvxcom::Ref<IImmersionScene> m_scene;
    float m_color[3] = {1.0f, 0.0f, 0.0f};
};
