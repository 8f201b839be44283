// Shows one 3D model in a data view. The layer does not draw by itself: for
// every render pass it builds the pass's camera (main, or the manual left or
// right eye), has its renderer draw the model off screen at the pass's size,
// and hands the picture and the model's canvas rectangle to the base layer.
// Cameras, view size, the renderer's class and settings and the orbit
// transforms live in the layer's state, which is published on every change.
#pragma once

#include "3DModelDataViewLayerState.h"
#include "BaseDataViewLayerImpl.h"

#include <vk/ITriModel.h>
#include <vk/client/I3DModelDataViewLayer.h>

#include <qvl/helpers/NotifyRef.h>

#include <map>
#include <string>

class C3DModelDataViewLayer : public vk::I3DModelDataViewLayer7, public CBaseDataViewLayerImpl {
public:
    C3DModelDataViewLayer();
    ~C3DModelDataViewLayer() override;

    QVL_IMPLEMENT_OBJECT(C3DModelDataViewLayer)
    int QueryInterface(const char* id, void** out) override;

    // Called once by the layer factory.
    int SetModel(vk::ITriModel1* model);

    // vk::I3DModelDataViewLayer2 .. 7
    int SetMainCameraMatrix(const double m[16]) override { return SetMatrix(vk::kMainView, m); }
    int GetMainCameraMatrix(double out[16]) override { return m_state->GetMainCameraMatrix(out); }
    int SetMainCameraProjMatrix(const double m[16]) override { return SetMatrix(vk::kMainProjection, m); }
    int GetMainCameraProjMatrix(double out[16]) override { return m_state->GetMainCameraProjMatrix(out); }
    int SetManualLeftCameraMatrix(const double m[16]) override { return SetMatrix(vk::kManualLeftView, m); }
    int GetManualLeftCameraMatrix(double out[16]) override { return m_state->GetManualLeftCameraMatrix(out); }
    int SetManualLeftCameraProjMatrix(const double m[16]) override { return SetMatrix(vk::kManualLeftProjection, m); }
    int GetManualLeftCameraProjMatrix(double out[16]) override { return m_state->GetManualLeftCameraProjMatrix(out); }
    int SetManualRightCameraMatrix(const double m[16]) override { return SetMatrix(vk::kManualRightView, m); }
    int GetManualRightCameraMatrix(double out[16]) override { return m_state->GetManualRightCameraMatrix(out); }
    int SetManualRightCameraProjMatrix(const double m[16]) override { return SetMatrix(vk::kManualRightProjection, m); }
    int GetManualRightCameraProjMatrix(double out[16]) override { return m_state->GetManualRightCameraProjMatrix(out); }
    int SetViewSize(int width, int height) override;
    int GetViewSize(int* width, int* height) override { return m_state->GetViewSize(width, height); }
    QVL_IMPLEMENT_EVENT(vk::I3DModelDataViewLayer2, TransformsChanged, "TransformsChanged")
    QVL_IMPLEMENT_EVENT(vk::I3DModelDataViewLayer2, ViewportChanged, "ViewportChanged")
    int GetRenderer(vk::I3DRenderer1** out) override;
    int SetRendererByClassId(const char* classId) override;
    int SetDefaultRenderer() override;
    QVL_IMPLEMENT_EVENT(vk::I3DModelDataViewLayer2, RendererUpdated, "RendererUpdated")
    int SetRenderer(vk::I3DRenderer1* renderer) override;
    int SetUpdatesLocked(bool locked) override;
    int GetUpdatesLocked(bool* out) override;
    int SetUpdatedOnly(bool updatedOnly) override;
    int GetUpdatedOnly(bool* out) override;
    int SetDrivenMode(int mode) override;
    int GetDrivenMode(int* out) override;
    int GetCameraForContext(vk::IContext* context, vk::ICamera** out, vk::RectF* visibleRect) override;
    QVL_IMPLEMENT_EVENT(vk::I3DModelDataViewLayer7, TransformsStateChanged, "TransformsStateChanged")

    // The base layer's contract.
    int GetData(vk::IData** out) override;
    int RenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect, vk::RectF* clipRect) override;
    int GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect) override;
    int ApplyState(vk::IDataViewLayerState1* state) override;
    int GetStateObject(vk::IDataViewLayerState1** out) override;

    virtual void FireTransformsChanged(qvl::IObject* argument);
    virtual void FireViewportChanged(qvl::IObject* argument);
    virtual void FireRendererUpdated(qvl::IObject* argument);
    virtual void FireTransformsStateChanged(qvl::IObject* argument);

private:
    int SetMatrix(int kind, const double m[16]);
    int PublishChange();
    int ApplyOrbitMatrices(vk::I3DModelDataViewLayerState3* given);
    void OnModelUpdated(qvl::NotifyData& data);
    void OnRendererUpdated(qvl::NotifyData& data);
    vk::I3DModelDataViewLayer7* Primary() { return this; }

    qvl::NotifyRef<vk::ITriModel1> m_model;
    qvl::NotifyRef<vk::I3DRenderer1> m_renderer;
    qvl::Ref<C3DModelDataViewLayerState> m_state;
    std::map<std::string, qvl::Ref<vk::I3DRenderer1>> m_rendererCache;
    bool m_applyingState = false;
    bool m_updatesLocked = false;
    bool m_updatedOnly = false;
    int m_drivenMode = 0;
    bool m_transformsChanged = false;
};
