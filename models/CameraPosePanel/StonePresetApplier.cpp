/*
 * Brings a model's two stone layers in a view into the state a preset asks for. Missing layers are
 * created first, then the first layer gets the same set-up for every preset, and the preset
 * decides only about the second. The layers are told apart by their position in the list from
 * GetStoneModelLayers. A negative status from a checked step ends the work there, and what was
 * done before it stays.
 */
#include "StonePresetApplier.h"

#include "StonePresetData.h"
#include "StoneViewUtils.h"

#include <qvl/Result.h>
#include <vk/IData.h>
#include <vk/client/I3DModelDataViewLayer.h>

namespace stoneview {

namespace {
// Applying a preset is the plug-in's own work: its check lines name the
// plug-in's source.
const char* const kCheckSource = "CStoneViewPresetsPlugin";
}  // namespace

// Callers get pointers to string literals, which need no release. The text for another index is no
// class id, so an index from outside should be checked before its result goes to a layer.
const char* RendererClassId(int index)
{
    switch (index) {
    case 0:
        return "com.velquor.vk.COSGRenderer/1.0";
    case 1:
        return "com.velquor.vk.COptixRenderer/1.0";
    default:
        return "Unknown renderer type";
    }
}

namespace {

// The layer's current renderer after switching it to the class id.
int SwitchRenderer(vk::I3DModelDataViewLayer2* layer, const char* classId, qvl::Ref<vk::I3DRenderer1>* out,
                   bool checkSwitch = true)
{
    // Node visibility is set on the renderer and not on the layer, so the renderer has to be
    // fetched after the switch. With checkSwitch false a failed switch is passed over, and the
    // call succeeds if the layer has a renderer at all.
    const int switched = layer->SetRendererByClassId(classId);
    if (checkSwitch)
        QVL_FORWARD_FAILURE_AT(switched, kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(layer->GetRenderer(out->OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(out->Get(), kCheckSource, __LINE__);
    return 0;
}

// Sets the visibility of the first node, then that of the second.
int SetNodesVisible(vk::I3DRenderer1* renderer, unsigned int first, bool firstVisible, unsigned int second,
                    bool secondVisible)
{
    QVL_FORWARD_FAILURE_AT(renderer->SetNodeVisible(static_cast<int32_t>(first), firstVisible), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(renderer->SetNodeVisible(static_cast<int32_t>(second), secondVisible), kCheckSource,
                           __LINE__);
    return 0;
}

}  // namespace

int ApplyPresetToView(vk::IApplication2* application, int preset, vk::ITriModel* model, vk::IDataView2* view)
{
    QVL_CHECK_PRECOND_AT(model != nullptr && view != nullptr, kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(application, kCheckSource, __LINE__);
    qvl::Ref<vk::IData> data = qvl::QueryRef<vk::IData>(model);

    std::vector<qvl::Ref<vk::IDataViewLayer>> layers;
    QVL_FORWARD_FAILURE_AT(GetStoneModelLayers(view, model, &layers), kCheckSource, __LINE__);
    // Pads the list with empty references or cuts it to two. With one layer found it becomes that
    // layer and an empty slot, which the loop fills; a third layer would be left out here but stay
    // in the view.
    layers.resize(2);
    for (auto& layer : layers) {
        if (layer)
            continue;
        QVL_FORWARD_FAILURE_AT(application->CreateDataViewLayer(data.Get(), layer.OutParam()), kCheckSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(view->AddLayer(layer.Get()), kCheckSource, __LINE__);
    }

    const char* fast = RendererClassId(0);
    const char* precise = RendererClassId(1);
    const unsigned int inclusionsId = FindInclusionsNodeId(model);
    const unsigned int roughId = FindRoughNodeId(model);

    qvl::Ref<vk::I3DModelDataViewLayer2> stone = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layers[0].Get());
    QVL_RETURN_FAIL_IF_NULL_AT(stone.Get(), kCheckSource, __LINE__);
    // The helpers print the check line of the step that fails; it is passed
    // on as it is.
    qvl::Ref<vk::I3DRenderer1> renderer;
    // The renderer comes first, then its nodes: inclusions off and rough on, so this layer draws
    // the stone alone.
    int status = SwitchRenderer(stone.Get(), fast, &renderer);
    if (status >= 0)
        status = SetNodesVisible(renderer.Get(), inclusionsId, false, roughId, true);
    if (status < 0)
        return status;
    view->SetLayerVisible(layers[0].Get(), true);

    qvl::Ref<vk::I3DModelDataViewLayer2> inclusions = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layers[1].Get());
    QVL_RETURN_FAIL_IF_NULL_AT(inclusions.Get(), kCheckSource, __LINE__);
    switch (preset) {
    // The second layer is hidden and not removed, so a later preset finds it and need not create
    // it again.
    case OnlyModel:
        view->SetLayerVisible(layers[1].Get(), false);
        break;
    case ModelPreciseInclusions:
        status = SwitchRenderer(inclusions.Get(), precise, &renderer);
        if (status < 0)
            return status;
        view->SetLayerVisible(layers[1].Get(), true);
        break;
    case ModelInclusionsFast:
        // Only the renderer the layer ends up with counts: it is checked next.
        status = SwitchRenderer(inclusions.Get(), fast, &renderer, false);
        // The reverse of the first layer: inclusions on and rough off, so that the two layers
        // together draw each part once.
        if (status >= 0)
            status = SetNodesVisible(renderer.Get(), inclusionsId, true, roughId, false);
        if (status < 0)
            return status;
        view->SetLayerVisible(layers[1].Get(), true);
        break;
    // Photorealistic and unknown numbers end here with 0: the first layer is set up and the second
    // exists, but its renderer and visibility are left alone.
    default:
        break;
    }
    return 0;
}

}  // namespace stoneview
