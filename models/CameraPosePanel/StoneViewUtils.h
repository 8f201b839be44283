// Reading the marks of stone scenes: which geode is the stone ("ModelType"
// "Rough" or "Diamond"), which group holds the inclusions ("ContainerType"
// "Inclusions"), the "id" of every node; and, for a data view, which of its
// 3D model layers show a stone and which models those are.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/ITriModel.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>

#include <osg/NodeVisitor>

#include <vector>

namespace stoneview {

// Finds a geode marked as a stone, hidden ones included.
class OSGDiamondNodeFinder : public osg::NodeVisitor {
public:
    OSGDiamondNodeFinder();
    void apply(osg::Geode& geode) override;
    bool found = false;
};

// The ids of the inclusions group and of the rough stone node; the last
// match in depth-first order wins; all bits set when none matched.
class OSGNodeIDsFinder : public osg::NodeVisitor {
public:
    OSGNodeIDsFinder();
    void apply(osg::Node& node) override;
    unsigned int inclusionsId = ~0u;
    unsigned int roughId = ~0u;
};

// One stone model of a view and the view's layers that show it.
struct StoneModelLayers {
    qvl::Ref<vk::ITriModel> model;
    std::vector<qvl::Ref<vk::IDataViewLayer>> layers;
};

bool IsModelLayer(qvl::IObject* layer);
int GetLayerModel(qvl::IObject* layer, vk::ITriModel** out);
int IsStoneLayer(qvl::IObject* layer, bool* out);
bool HasStonePart(osg::Node* root);
// Each distinct stone model of the view once, in the order of its first layer.
int CollectStoneModels(vk::IDataView2* view, std::vector<StoneModelLayers>* out);
// The view's layers that show the stone model; the list is left as it was
// when the model is no stone of the view.
int GetStoneModelLayers(vk::IDataView2* view, vk::ITriModel* model, std::vector<qvl::Ref<vk::IDataViewLayer>>* out);
unsigned int FindInclusionsNodeId(vk::ITriModel* model);
unsigned int FindRoughNodeId(vk::ITriModel* model);

}  // namespace stoneview
