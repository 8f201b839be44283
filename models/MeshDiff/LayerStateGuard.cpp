#include "LayerStateGuard.h"

#include "OSGUtils.h"
#include "Utils.h"

#include <qvl/Result.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>

namespace meshdiff {

C3DLayerStateGuard::C3DLayerStateGuard(vk::IDataViewLayer* layer)
{
    m_layer = layer;
    Capture();
}

C3DLayerStateGuard::~C3DLayerStateGuard()
{
    Restore();
    m_model.Reset();
    m_rendererState.Reset();
    m_layer = nullptr;
}

void C3DLayerStateGuard::Capture()
{
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    QVL_ASSERT_AND_RETURN_IF_NULL(layer.Get());
    auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(layer3D.Get());
    qvl::Ref<vk::IDataViewLayerState> state;
    QVL_ASSERT_AND_RETURN_IF_FAILED(layer->GetState(state.OutParam()));
    auto state1 = state ? qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()) : qvl::Ref<vk::IDataViewLayerState1>();
    QVL_ASSERT_AND_RETURN_IF_NULL(state1.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(state1->GetVisible(&m_wasVisible));
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_ASSERT_AND_RETURN_IF_FAILED(layer3D->GetRenderer(renderer.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(renderer.Get());
    auto osgRenderer = qvl::QueryRef<vk::IFastGenericOSGRenderer1>(renderer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(osgRenderer.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(osgRenderer->GetCullingMode(&m_cullingMode));
    auto stateObject = qvl::QueryRef<vk::IStateObject>(renderer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(stateObject.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(stateObject->GetState(m_rendererState.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(m_rendererState.Get());
    m_model = GetLayerModel(layer.Get(), false);
    QVL_ASSERT_AND_RETURN_IF_NULL(m_model.Get());
    m_status = osgRenderer->GetRenderMode(&m_renderMode);
}

int C3DLayerStateGuard::Restore()
{
    if (m_status < 0)
        return m_status;
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    if (!layer)
        return 0;
    qvl::Ref<vk::IDataViewLayerState> state;
    layer->GetState(state.OutParam());
    if (auto state1 =
            state ? qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()) : qvl::Ref<vk::IDataViewLayerState1>()) {
        state1->SetVisible(m_wasVisible);
        layer->SetState(state.Get());
    }
    auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get());
    QVL_RETURN_FAIL_IF_NULL(layer3D.Get());
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_RETURN_FAIL_IF_FAILED(layer3D->GetRenderer(renderer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(renderer.Get());
    auto osgRenderer = qvl::QueryRef<vk::IFastGenericOSGRenderer1>(renderer.Get());
    QVL_RETURN_EPOINTER_IF_NULL(osgRenderer.Get());
    QVL_RETURN_FAIL_IF_FAILED(osgRenderer->SetRenderMode(m_renderMode));
    QVL_RETURN_FAIL_IF_FAILED(osgRenderer->SetCullingMode(m_cullingMode));
    RemoveSelectionNodes(m_model.Get());
    QVL_RETURN_FAIL_IF_FAILED(renderer->SetModel(m_model.Get()));
    auto stateObject = qvl::QueryRef<vk::IStateObject>(renderer.Get());
    QVL_RETURN_FAIL_IF_NULL(stateObject.Get());
    QVL_RETURN_FAIL_IF_FAILED(stateObject->SetState(m_rendererState.Get()));
    QVL_RETURN_FAIL_IF_FAILED(m_model->NotifyUpdated());
    return 0;
}

void C3DLayerStateGuard::Swap(C3DLayerStateGuard& other)
{
    qvl::Ref<vk::IDataViewLayer> mine = m_layer.Lock();
    qvl::Ref<vk::IDataViewLayer> theirs = other.m_layer.Lock();
    m_layer = theirs.Get();
    other.m_layer = mine.Get();
    std::swap(m_status, other.m_status);
    std::swap(m_renderMode, other.m_renderMode);
    std::swap(m_model, other.m_model);
    std::swap(m_rendererState, other.m_rendererState);
    std::swap(m_wasVisible, other.m_wasVisible);
    std::swap(m_cullingMode, other.m_cullingMode);
}

}  // namespace meshdiff
