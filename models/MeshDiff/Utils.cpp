#include "Utils.h"

#include "BasicPolyhedron.h"
#include "OSGUtils.h"

#include <qvl/Result.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/IData.h>
#include <vk/ITriModel.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/I3DRenderer.h>
#include <vk/client/IContext.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>

#include <osg/Point>
#include <osg/ValueObject>

namespace meshdiff {

vk::ITriModel1* GetLayerModel(vk::IDataViewLayer* layer, bool shown)
{
    if (layer == nullptr)
        return nullptr;
    if (shown) {
        auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer);
        if (!layer3D)
            return nullptr;
        qvl::Ref<vk::I3DRenderer1> renderer;
        if (layer3D->GetRenderer(renderer.OutParam()) < 0 || !renderer)
            return nullptr;
        qvl::Ref<vk::ITriModel1> model;
        if (renderer->GetModel(model.OutParam()) < 0)
            return nullptr;
        return model.Get();  // the renderer keeps it
    }
    qvl::Ref<vk::IData> data;
    if (layer->GetData(data.OutParam()) < 0 || !data)
        return nullptr;
    return qvl::QueryRef<vk::ITriModel1>(data.Get()).Get();  // the data item is the model
}

int EnsureLayerVisible(vk::IDataViewLayer* layer)
{
    QVL_RETURN_FAIL_IF_NULL(layer);
    qvl::Ref<vk::IDataViewLayerState> state;
    QVL_RETURN_FAIL_IF_FAILED(layer->GetState(state.OutParam()));
    auto state1 = state ? qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()) : qvl::Ref<vk::IDataViewLayerState1>();
    QVL_RETURN_FAIL_IF_NULL(state1.Get());
    bool visible = false;
    QVL_RETURN_FAIL_IF_FAILED(state1->GetVisible(&visible));
    if (!visible) {
        QVL_RETURN_FAIL_IF_FAILED(state1->SetVisible(true));
        QVL_RETURN_FAIL_IF_FAILED(layer->SetState(state.Get()));
    }
    return 0;
}

bool IsTriangulated(InclusionScan::IPolyhedron* polyhedron)
{
    QVL_RETURN_FALSE_IF_NULL(polyhedron);
    for (unsigned f = 0; f < polyhedron->GetSidesCount(); ++f)
        if (polyhedron->GetSideVerticesCount(f) != 3)
            return false;
    return true;
}

bool IsSinglePrecisionModel(vk::ITriModel1* model)
{
    QVL_RETURN_FALSE_IF_NULL(model);
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    QVL_RETURN_FALSE_IF(constModel->GetNode(&node) != 0 || node == nullptr);
    OSGAllNodesExtractor extractor;
    node->accept(extractor);
    QVL_RETURN_FALSE_IF(extractor.geometries.empty() || !extractor.geometries.front());
    return dynamic_cast<osg::Vec3Array*>(extractor.geometries.front()->getVertexArray()) != nullptr;
}

int ReadPickedPoint(qvl::ICollection* collection, double out[3], unsigned index)
{
    QVL_RETURN_FAIL_IF(collection == nullptr || collection->GetCount() <= 0 ||
                       index >= static_cast<unsigned>(collection->GetCount()));
    qvl::Ref<qvl::IObject> item;
    QVL_RETURN_FAIL_IF_FAILED(collection->GetItem(static_cast<int>(index), item.OutParam()));
    auto array = item ? qvl::QueryRef<qvl::IVariantArray>(item.Get()) : qvl::Ref<qvl::IVariantArray>();
    QVL_RETURN_FAIL_IF_NULL(array.Get());
    int count = 0;
    QVL_RETURN_FAIL_IF_FAILED(array->GetCount(&count));
    QVL_RETURN_FAIL_IF(count != 3);
    double values[3];
    for (int k = 0; k < 3; ++k) {
        qvl::Ref<qvl::IVariant> value;
        QVL_RETURN_FAIL_IF_FAILED(array->GetAt(k, value.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(value.Get());
        QVL_RETURN_FAIL_IF_FAILED(value->GetDouble(&values[k]));
    }
    for (int k = 0; k < 3; ++k)
        out[k] = values[k];
    return 0;
}

bool IsDataViewContext(qvl::IObject* context)
{
    if (context == nullptr)
        return false;
    auto context1 = qvl::QueryRef<vk::IContext1>(context);
    if (!context1)
        return false;
    qvl::Ref<vk::IDataView> view;
    if (context1->GetDataView(view.OutParam()) < 0 || !view)
        return false;
    return static_cast<bool>(qvl::QueryRef<vk::IDataView12>(view.Get()));
}

float PointSizeForScale(float scale)
{
    if (scale >= 1)
        return 9;
    if (scale >= 0.75f)
        return 7;
    if (scale >= 0.5f)
        return 5;
    if (scale >= 0.1f)
        return 3;
    return 1;
}

osg::Geode* CreatePointSelector(qvl::ICollection* pickResult, double distance, const RGBA& colour, float scale)
{
    double point[3];
    if (ReadPickedPoint(pickResult, point, 0) != 0)
        return nullptr;
    double normal[3] = {0, 0, 0};
    if (pickResult->GetCount() > 1 && ReadPickedPoint(pickResult, normal, 1) != 0)
        normal[0] = normal[1] = normal[2] = 0;
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(true);
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    vertices->push_back(
        osg::Vec3(point[0] + 0.025 * normal[0], point[1] + 0.025 * normal[1], point[2] + 0.025 * normal[2]));
    geometry->setVertexArray(vertices);
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    colours->push_back(osg::Vec4(colour.r, colour.g, colour.b, colour.a));
    geometry->setColorArray(colours, osg::Array::BIND_OVERALL);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_POINTS, 0, 1));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    osg::StateSet* state = geode->getOrCreateStateSet();
    state->setAttributeAndModes(new osg::Point(PointSizeForScale(scale)), osg::StateAttribute::ON);
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    geode->setUserValue("ModelType", std::string("PointSelector"));
    geode->setUserValue("Distance", distance);
    geode->setUserValue("IsIntersectionPoint", true);
    return geode.release();
}

bool CopySelectionNodes(vk::ITriModel1* from, vk::ITriModel1* to)
{
    QVL_RETURN_FALSE_IF_NULL(from);
    osg::Node* node = nullptr;
    const vk::ITriModel* constFrom = from;
    constFrom->GetNode(&node);
    QVL_RETURN_FALSE_IF_NULL(node);
    QVL_RETURN_FALSE_IF_NULL(node->asGroup());
    OSGSelectionNodesExtractor extractor;
    node->accept(extractor);
    if (extractor.nodes.empty())
        return true;
    QVL_RETURN_FALSE_IF_NULL(to);
    osg::Node* target = nullptr;
    const vk::ITriModel* constTo = to;
    constTo->GetNode(&target);
    QVL_RETURN_FALSE_IF_NULL(target);
    osg::Group* root = target->asGroup();
    QVL_RETURN_FALSE_IF_NULL(root);
    for (const auto& marker : extractor.nodes) {
        osg::ref_ptr<osg::Node> copy = dynamic_cast<osg::Node*>(marker->clone(osg::CopyOp::DEEP_COPY_ALL));
        QVL_RETURN_FALSE_IF_NULL(copy.get());
        root->addChild(copy);
    }
    return true;
}

bool SetSelectionPointSize(vk::ITriModel1* model, float scale)
{
    if (model == nullptr)
        return false;
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    constModel->GetNode(&node);
    if (node == nullptr || node->asGroup() == nullptr)
        return false;
    OSGSelectionNodesExtractor extractor;
    node->accept(extractor);
    for (const auto& marker : extractor.nodes)
        marker->getOrCreateStateSet()->setAttributeAndModes(new osg::Point(PointSizeForScale(scale)),
                                                            osg::StateAttribute::ON);
    return !extractor.nodes.empty();
}

}  // namespace meshdiff
