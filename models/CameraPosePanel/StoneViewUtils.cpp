/*
 * Walks a stone model's scene graph for its marks and ids, and sorts a view's layers by the stone
 * model they show. Two node visitors do the searching: one answers whether a scene holds a stone,
 * the other picks up node ids. The layer functions build on the first, going from layer to model
 * to root node, and CollectStoneModels gathers their answers into one record per model. Nothing is
 * cached, so each call reads the scene again as it stands.
 */
#include "StoneViewUtils.h"

#include <qvl/Result.h>
#include <vk/IData.h>
#include <vk/client/I3DModelDataViewLayer.h>

#include <osg/Geode>
#include <osg/ValueObject>

#include <string>
#include <utility>

namespace stoneview {

namespace {

// Exactly as OpenSceneGraph's user-value getter reads a value: a value
// object of that name and type, else nothing.
template <class T>
bool UserValue(const osg::Node& node, const std::string& name, T* out)
{
    return node.getUserValue(name, *out);
}

bool Marked(const osg::Node& node, const char* key, std::initializer_list<const char*> values)
{
    std::string value;
    if (!UserValue(node, key, &value))
        return false;
    for (const char* wanted : values)
        if (value == wanted)
            return true;
    return false;
}

}  // namespace

OSGDiamondNodeFinder::OSGDiamondNodeFinder() : osg::NodeVisitor(NODE_VISITOR, TRAVERSE_ALL_CHILDREN)
{
    // OpenSceneGraph ORs this override into each node's mask, so a node hidden with mask 0 is
    // still visited; without it a hidden stone would not be found.
    setNodeMaskOverride(~0u);
}

// Doesn't traverse further, so nothing below a geode is checked. The flag is never cleared, so
// each search needs a new finder.
void OSGDiamondNodeFinder::apply(osg::Geode& geode)
{
    if (Marked(geode, "ModelType", {"Rough", "Diamond"}))
        found = true;
}

OSGNodeIDsFinder::OSGNodeIDsFinder() : osg::NodeVisitor(NODE_VISITOR, TRAVERSE_ALL_CHILDREN)
{
    setNodeMaskOverride(~0u);
}

// The visitor's overloads for other node types fall back to this one, so groups and geodes both
// arrive here.
void OSGNodeIDsFinder::apply(osg::Node& node)
{
    unsigned int id = 0;
    if (Marked(node, "ContainerType", {"Inclusions"}) && UserValue(node, "id", &id))
        inclusionsId = id;
    // "Diamond" is not accepted here, so a scene can count as a stone and still have no rough id.
    if (Marked(node, "ModelType", {"Rough"}) && UserValue(node, "id", &id))
        roughId = id;
    // Without this call the search would end at the root.
    traverse(node);
}

bool IsModelLayer(qvl::IObject* layer) { return static_cast<bool>(qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer)); }

int GetLayerModel(qvl::IObject* layer, vk::ITriModel** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = nullptr;
    QVL_RETURN_FAIL_IF(!IsModelLayer(layer));
    qvl::Ref<vk::IDataViewLayer> dataLayer = qvl::QueryRef<vk::IDataViewLayer>(layer);
    qvl::Ref<vk::IData> data;
    QVL_RETURN_FAIL_IF(!dataLayer || dataLayer->GetData(data.OutParam()) != 0);
    qvl::Ref<vk::ITriModel> model = qvl::QueryRef<vk::ITriModel>(data.Get());
    QVL_RETURN_FAIL_IF_NULL(model.Get());
    *out = model.Detach();
    return 0;
}

bool HasStonePart(osg::Node* root)
{
    OSGDiamondNodeFinder finder;
    root->accept(finder);
    return finder.found;
}

int IsStoneLayer(qvl::IObject* layer, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    // A layer of another kind is an answer, not a failure; GetLayerModel would fail for it.
    if (!IsModelLayer(layer))
        return 0;
    qvl::Ref<vk::ITriModel> model;
    QVL_FORWARD_FAILURE(GetLayerModel(layer, model.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(model.Get());
    osg::Node* root = nullptr;
    model->GetNode(&root);
    QVL_RETURN_EPOINTER_IF_NULL(root);
    *out = HasStonePart(root);
    return 0;
}

int CollectStoneModels(vk::IDataView2* view, std::vector<StoneModelLayers>* out)
{
    QVL_RETURN_FAIL_IF_NULL(view);
    QVL_CHECK_PRECOND(out != nullptr);
    out->clear();
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(view->GetLayers(layers.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(layers.Get());
    for (int i = 0; i < layers->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        QVL_RETURN_FAIL_IF_NULL(layer.Get());
        if (!IsModelLayer(layer.Get()))
            continue;
        qvl::Ref<vk::ITriModel> model;
        QVL_FORWARD_FAILURE(GetLayerModel(layer.Get(), model.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(model.Get());
        bool stone = false;
        QVL_FORWARD_FAILURE(IsStoneLayer(layer.Get(), &stone));
        if (!stone)
            continue;
        // Models are compared by pointer: layers showing A, B, A give A with the first and third
        // layer, then B with the second.
        auto record = out->begin();
        while (record != out->end() && record->model.Get() != model.Get())
            ++record;
        if (record == out->end())
            out->push_back({model, {layer}});
        else
            record->layers.push_back(layer);
    }
    return 0;
}

int GetStoneModelLayers(vk::IDataView2* view, vk::ITriModel* model, std::vector<qvl::Ref<vk::IDataViewLayer>>* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::vector<StoneModelLayers> stones;
    // On failure the caller's list is still untouched, as the records are gathered locally.
    QVL_FORWARD_FAILURE(CollectStoneModels(view, &stones));
    for (const auto& stone : stones)
        if (stone.model.Get() == model)
            *out = stone.layers;
    return 0;
}

namespace {

// The inclusions id, then the rough id.
std::pair<unsigned int, unsigned int> FindIds(vk::ITriModel* model)
{
    OSGNodeIDsFinder finder;
    osg::Node* root = nullptr;
    // A null model or one without a node skips the walk, and both ids stay ~0u.
    if (model != nullptr)
        model->GetNode(&root);
    if (root != nullptr)
        root->accept(finder);
    return {finder.inclusionsId, finder.roughId};
}

}  // namespace

unsigned int FindInclusionsNodeId(vk::ITriModel* model) { return FindIds(model).first; }

unsigned int FindRoughNodeId(vk::ITriModel* model) { return FindIds(model).second; }

}  // namespace stoneview
