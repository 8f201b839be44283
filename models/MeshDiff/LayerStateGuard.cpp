/*
 * Takes a snapshot of a layer's visibility, model, renderer state, render mode and culling mode on
 * construction, and writes it back in Restore, which the destructor also calls. m_status ties the
 * two halves together: it stays negative until the last read in Capture succeeds, and Restore
 * writes nothing while it is negative. The layer is held weakly, so both halves lock it first.
 * Swap trades the whole snapshot between two guards, which keeps layer, data and status matched.
 */
#include "LayerStateGuard.h"

#include "OSGUtils.h"
#include "Utils.h"

#include <qvl/Result.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>

namespace meshdiff {

namespace {

// Check lines name the source as the comparison's readers know it; the lines are
// this file's own.
const char* const kSource = "LayerStateGuard";

}  // namespace

C3DLayerStateGuard::C3DLayerStateGuard(vk::IDataViewLayer* layer)
{
    m_layer = layer;
    Capture();
}

C3DLayerStateGuard::~C3DLayerStateGuard()
{
    // Restore needs m_model and m_rendererState, so it runs before they are released. Its result
    // is dropped here; a caller that has to know of a failure calls Restore itself beforehand.
    Restore();
    m_model.Reset();
    m_rendererState.Reset();
    m_layer = nullptr;
}

// An early return leaves m_status at its initial -7, which marks the snapshot as incomplete. The
// last step sets the status, so a new read belongs above it.
void C3DLayerStateGuard::Capture()
{
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(layer.Get(), kSource, __LINE__);
    auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(layer3D.Get(), kSource, __LINE__);
    qvl::Ref<vk::IDataViewLayerState> state;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(layer->GetState(state.OutParam()), kSource, __LINE__);
    // A null state gives an empty state1, so the next check covers both a missing state and one
    // without IDataViewLayerState1.
    auto state1 = state ? qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()) : qvl::Ref<vk::IDataViewLayerState1>();
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(state1.Get(), kSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(state1->GetVisible(&m_wasVisible), kSource, __LINE__);
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(layer3D->GetRenderer(renderer.OutParam()), kSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(renderer.Get(), kSource, __LINE__);
    auto osgRenderer = qvl::QueryRef<vk::IFastGenericOSGRenderer1>(renderer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(osgRenderer.Get(), kSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(osgRenderer->GetCullingMode(&m_cullingMode), kSource, __LINE__);
    auto stateObject = qvl::QueryRef<vk::IStateObject>(renderer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(stateObject.Get(), kSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(stateObject->GetState(m_rendererState.OutParam()), kSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(m_rendererState.Get(), kSource, __LINE__);
    m_model = GetLayerModel(layer.Get(), false);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(m_model.Get(), kSource, __LINE__);
    m_status = osgRenderer->GetRenderMode(&m_renderMode);
}

// The snapshot is not consumed, so Restore can run more than once. A failing renderer step returns
// at once and leaves the earlier steps applied.
int C3DLayerStateGuard::Restore()
{
    if (m_status < 0)
        return m_status;
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    // A layer that is already gone has nothing to put back, which counts as success.
    if (!layer)
        return 0;
    qvl::Ref<vk::IDataViewLayerState> state;
    layer->GetState(state.OutParam());
    // Visibility is best effort: a failure here does not keep the renderer from being restored.
    if (auto state1 =
            state ? qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()) : qvl::Ref<vk::IDataViewLayerState1>()) {
        state1->SetVisible(m_wasVisible);
        layer->SetState(state.Get());
    }
    auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(layer3D.Get(), kSource, __LINE__);
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_RETURN_FAIL_IF_FAILED_AT(layer3D->GetRenderer(renderer.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(renderer.Get(), kSource, __LINE__);
    auto osgRenderer = qvl::QueryRef<vk::IFastGenericOSGRenderer1>(renderer.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(osgRenderer.Get(), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_FAILED_AT(osgRenderer->SetRenderMode(m_renderMode), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_FAILED_AT(osgRenderer->SetCullingMode(m_cullingMode), kSource, __LINE__);
    RemoveSelectionNodes(m_model.Get());
    QVL_RETURN_FAIL_IF_FAILED_AT(renderer->SetModel(m_model.Get()), kSource, __LINE__);
    auto stateObject = qvl::QueryRef<vk::IStateObject>(renderer.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(stateObject.Get(), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_FAILED_AT(stateObject->SetState(m_rendererState.Get()), kSource, __LINE__);
    // m_model is not null here, because Capture checked it before it could set m_status.
    QVL_RETURN_FAIL_IF_FAILED_AT(m_model->NotifyUpdated(), kSource, __LINE__);
    return 0;
}

void C3DLayerStateGuard::Swap(C3DLayerStateGuard& other)
{
    // Both layers are locked before either weak reference is overwritten; otherwise the first
    // assignment would lose this guard's layer.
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
