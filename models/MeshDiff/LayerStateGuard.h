// A snapshot of one 3D-model layer (visibility, model, render and culling
// mode, renderer state) that the comparison changes, put back on demand and
// when the guard goes.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Ref.h>
#include <vk/ITriModel.h>
#include <vk/client/I3DRenderer.h>
#include <vk/client/IDataViewLayer.h>

namespace meshdiff {

class C3DLayerStateGuard : public qvl::IObject, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(C3DLayerStateGuard)
public:
    explicit C3DLayerStateGuard(vk::IDataViewLayer* layer);
    virtual ~C3DLayerStateGuard();

    int QueryInterface(const char*, void**) override { return -3; }

    int Restore();
    void Swap(C3DLayerStateGuard& other);

    qvl::NotifyWeakRef<vk::IDataViewLayer> m_layer;
    bool m_wasVisible = false;
    qvl::Ref<vk::ITriModel1> m_model;
    int32_t m_renderMode = 0;
    int32_t m_cullingMode = 0;
    qvl::Ref<vk::I3DRendererState> m_rendererState;
    int m_status = -7;

private:
    void Capture();
};

}  // namespace meshdiff
