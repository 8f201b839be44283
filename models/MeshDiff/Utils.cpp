/*
 * Reaches the models behind view layers, reads picked points, builds, copies and resizes marker
 * geodes, and writes meshes and distances to text files. A pick result carries the point as item 0
 * and its normal as item 1; ReadPickedPoint reads either, and CreatePointSelector turns the pair
 * into a marker. Markers and labels carry the "ModelType" value that OSGSelectionNodesExtractor
 * looks for, which is how CopySelectionNodes and SetSelectionPointSize find them again later. The
 * functions that create geodes return plain pointers that nobody owns yet, so the caller has to
 * attach them to a group or hold them in a ref_ptr.
 */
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

#include <FacetMath/VelPolyhedron.h>

#include <osg/Depth>
#include <osg/Point>
#include <osg/ValueObject>
#include <osgText/Font>
#include <osgText/Text>
#include <osgText/Text3D>

#include <cmath>
#include <fstream>

namespace meshdiff {

namespace {

// Check lines name the source as the comparison's readers know it; the lines are
// this file's own.
const char* const kSource = "Utils";

}  // namespace

// With `shown` the model comes from the layer's renderer, otherwise from the layer's data item.
// The local references end on return, so the plain pointer is good only while the renderer or the
// data item keeps the model; a caller that needs it longer must take its own reference.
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
    return QueryTriModel(data.Get()).Get();  // the data item is the model
}

qvl::Ref<vk::ITriModel1> QueryTriModel(qvl::IObject* object) { return qvl::QueryRef<vk::ITriModel1>(object); }

qvl::Ref<qvl::IVariantArray> QueryVariantArray(qvl::IObject* object)
{
    return qvl::QueryRef<qvl::IVariantArray>(object);
}

qvl::Ref<qvl::IVariantArray> GetPickItem(qvl::ICollection* collection, unsigned index)
{
    qvl::Ref<qvl::IObject> item;
    if (collection == nullptr || collection->GetItem(static_cast<int>(index), item.OutParam()) < 0)
        return {};
    return QueryVariantArray(item.Get());
}

// Visibility is changed on the layer's state object, which is then handed back with SetState. A
// layer that is already visible gets no SetState call. The state is queried for its newer
// interface to reach the flag, but goes back through the one it came by.
int EnsureLayerVisible(vk::IDataViewLayer* layer)
{
    QVL_RETURN_FAIL_IF_NULL_AT(layer, kSource, __LINE__);
    qvl::Ref<vk::IDataViewLayerState> state;
    QVL_RETURN_FAIL_IF_FAILED_AT(layer->GetState(state.OutParam()), kSource, __LINE__);
    auto state1 = state ? qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()) : qvl::Ref<vk::IDataViewLayerState1>();
    QVL_RETURN_FAIL_IF_NULL_AT(state1.Get(), kSource, __LINE__);
    bool visible = false;
    QVL_RETURN_FAIL_IF_FAILED_AT(state1->GetVisible(&visible), kSource, __LINE__);
    if (!visible) {
        QVL_RETURN_FAIL_IF_FAILED_AT(state1->SetVisible(true), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_FAILED_AT(layer->SetState(state.Get()), kSource, __LINE__);
    }
    return 0;
}

bool IsTriangulated(InclusionScan::IPolyhedron* polyhedron)
{
    QVL_RETURN_FALSE_IF_NULL_AT(polyhedron, kSource, __LINE__);
    // A single quad is enough for false, while a polyhedron without sides passes as triangulated.
    for (unsigned f = 0; f < polyhedron->GetSidesCount(); ++f)
        if (polyhedron->GetSideVerticesCount(f) != 3)
            return false;
    return true;
}

bool IsSinglePrecisionModel(vk::ITriModel1* model)
{
    QVL_RETURN_FALSE_IF_NULL_AT(model, kSource, __LINE__);
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    QVL_RETURN_FALSE_IF_AT(constModel->GetNode(&node) != 0 || node == nullptr, kSource, __LINE__);
    OSGAllNodesExtractor extractor;
    node->accept(extractor);
    QVL_RETURN_FALSE_IF_AT(extractor.geometries.empty() || !extractor.geometries.front(), kSource, __LINE__);
    // The first geometry stands for the whole model: a float Vec3Array gives true, a Vec3dArray
    // false. False is also the answer when the model has no node or no geometry, so it does not
    // prove double precision.
    return dynamic_cast<osg::Vec3Array*>(extractor.geometries.front()->getVertexArray()) != nullptr;
}

int ReadPickedPoint(qvl::ICollection* collection, double out[3], unsigned index)
{
    // The count is tested for zero or less before it is cast, as a negative count would become a
    // huge unsigned limit and let every index through.
    QVL_RETURN_FAIL_IF_AT(
        collection == nullptr || collection->GetCount() <= 0 || index >= static_cast<unsigned>(collection->GetCount()),
        kSource, __LINE__);
    qvl::Ref<qvl::IVariantArray> array = GetPickItem(collection, index);
    QVL_RETURN_FAIL_IF_NULL_AT(array.Get(), kSource, __LINE__);
    int count = 0;
    QVL_RETURN_FAIL_IF_FAILED_AT(array->GetCount(&count), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_AT(count != 3, kSource, __LINE__);
    // The values are gathered here first, so a failure at the second or third coordinate leaves
    // the caller's `out` untouched.
    double values[3];
    for (int k = 0; k < 3; ++k) {
        qvl::Ref<qvl::IVariant> value;
        QVL_RETURN_FAIL_IF_FAILED_AT(array->GetAt(k, value.OutParam()), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(value.Get(), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_FAILED_AT(value->GetDouble(&values[k]), kSource, __LINE__);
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

// Thresholds are tested from the largest down, so the first match wins: 0.8 gives 7, 0.5 gives 5
// and 0.05 gives 1. A NaN fails each comparison and also ends at 1.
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
    // The point is required but the normal is not: with a zero normal the marker sits exactly on
    // the picked point.
    if (ReadPickedPoint(pickResult, normal, 1) != 0)
        normal[0] = normal[1] = normal[2] = 0;
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(true);
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    // The vertex is moved 0.025 along the normal to keep it clear of the picked surface: z = 2
    // with normal (0, 0, 1) is drawn at z = 2.025. The sum is made in double and then stored as
    // float.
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
    // Without lighting the point shows its own colour, whatever lights the scene has.
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    geode->setUserValue("ModelType", std::string("PointSelector"));
    geode->setUserValue("Distance", distance);
    geode->setUserValue("IsIntersectionPoint", true);
    // release() gives up the reference without deleting the geode, which would otherwise die with
    // the local ref_ptr.
    return geode.release();
}

bool CopySelectionNodes(vk::ITriModel1* from, vk::ITriModel1* to)
{
    QVL_RETURN_FALSE_IF_NULL_AT(from, kSource, __LINE__);
    osg::Node* node = nullptr;
    const vk::ITriModel* constFrom = from;
    constFrom->GetNode(&node);
    QVL_RETURN_FALSE_IF_NULL_AT(node, kSource, __LINE__);
    QVL_RETURN_FALSE_IF_NULL_AT(node->asGroup(), kSource, __LINE__);
    OSGSelectionNodesExtractor extractor;
    node->accept(extractor);
    // With nothing to copy the call succeeds before `to` is looked at, so a null target is no
    // error in that case.
    if (extractor.nodes.empty())
        return true;
    QVL_RETURN_FALSE_IF_NULL_AT(to, kSource, __LINE__);
    osg::Node* target = nullptr;
    const vk::ITriModel* constTo = to;
    constTo->GetNode(&target);
    QVL_RETURN_FALSE_IF_NULL_AT(target, kSource, __LINE__);
    osg::Group* root = target->asGroup();
    QVL_RETURN_FALSE_IF_NULL_AT(root, kSource, __LINE__);
    for (const auto& marker : extractor.nodes) {
        // The deep copy gives each marker its own state set and arrays; with shared ones,
        // SetSelectionPointSize on one model would also resize the markers of the other. Markers
        // already on the target stay, so a second call adds a second set.
        osg::ref_ptr<osg::Node> copy = dynamic_cast<osg::Node*>(marker->clone(osg::CopyOp::DEEP_COPY_ALL));
        QVL_RETURN_FALSE_IF_NULL_AT(copy.get(), kSource, __LINE__);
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
    // A state set holds one osg::Point, so the new size replaces the earlier one and repeated
    // calls do not pile up.
    for (const auto& marker : extractor.nodes)
        marker->getOrCreateStateSet()->setAttributeAndModes(new osg::Point(PointSizeForScale(scale)),
                                                            osg::StateAttribute::ON);
    return !extractor.nodes.empty();
}

namespace {

// The settings that flat and three-dimensional labels share.
void SetUpLabel(osgText::TextBase& label, const osg::Vec3& position, const std::string& text, const osg::Vec4& colour)
{
    label.setPosition(position);
    label.setFont(osgText::readRefFontFile("arial.ttf"));
    label.setColor(colour);
    label.setCharacterSize(0.1f);
    label.setText(text);
    label.setAlignment(osgText::TextBase::LEFT_BASE_LINE);
    // ALIGNMENT draws a small cross at the label's anchor in addition to the text.
    label.setDrawMode(osgText::TextBase::TEXT | osgText::TextBase::ALIGNMENT);
    label.setAutoRotateToScreen(true);
}

osg::Geode* LabelGeode(osgText::TextBase* label)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(label);
    // This value makes labels count as selection nodes, so they are copied and removed together
    // with the point markers.
    geode->setUserValue("ModelType", std::string("TextSelector"));
    return geode.release();
}

void WriteVertex(std::ostream& out, const vel::VelPolyhedron& mesh, unsigned index)
{
    if (index >= mesh.nVertexes) {
        out << "{}";
        return;
    }
    const vel::Vector3& v = mesh.vertexes[index];
    out << "{" << v.x << "; " << v.y << "; " << v.z << "}";
}

// "(a, b, c)" of the face's first three vertex indices, and the error line
// when two of them are equal.
void WriteFaceRecord(std::ostream& out, const vel::Face& face)
{
    // Faces may have fewer than three vertices, so the count bounds the reads; the comparison for
    // equal indices below needs all three. A face (4, 7, 4) gets the error line.
    const unsigned count = face.count < 3 ? face.count : 3;
    out << "(";
    for (unsigned k = 0; k < count; ++k)
        out << (k > 0 ? ", " : "") << face[k];
    out << ")";
    if (count == 3 && (face[0] == face[1] || face[1] == face[2] || face[0] == face[2]))
        out << "\nERROR: degenerate face.\n";
}

void WriteFaceLine(std::ostream& out, const vel::VelPolyhedron& mesh, unsigned face, const char* name)
{
    if (face >= mesh.nFaces)
        return;  // no such face: the error text above stands for it
    const vel::Face& record = mesh.faces[face];
    out << "\t" << name << "_index ";
    WriteFaceRecord(out, record);
    out << name << "_vertex: ";
    for (unsigned k = 0; k < 3 && k < record.count; ++k) {
        if (k > 0)
            out << " ";
        WriteVertex(out, mesh, record[k]);
    }
    out << "\n";
}

}  // namespace

osg::Geode* CreateTextLabel3D(const osg::Vec3& position, const std::string& text, const osg::Vec4& colour)
{
    osg::ref_ptr<osgText::Text3D> label = new osgText::Text3D;
    SetUpLabel(*label, position, text, colour);
    osg::ref_ptr<osgText::Style> style = new osgText::Style;
    osg::ref_ptr<osgText::Bevel> bevel = new osgText::Bevel;
    bevel->roundedBevel2(0.25f, 10);
    style->setBevel(bevel);
    label->setStyle(style);
    label->setUseVertexBufferObjects(false);
    // Choosing a plane switches off the rotation to the screen that SetUpLabel turned on, so this
    // label stands fixed in the XZ plane. It therefore has to come after SetUpLabel.
    label->setAxisAlignment(osgText::TextBase::XZ_PLANE);
    return LabelGeode(label.get());
}

osg::Geode* CreateTextLabel(const osg::Vec3& position, const std::string& text, const osg::Vec4& colour)
{
    osg::ref_ptr<osgText::Text> label = new osgText::Text;
    SetUpLabel(*label, position, text, colour);
    osg::Geode* geode = LabelGeode(label.get());
    // Without the depth test the label stays readable when geometry lies in front of it.
    geode->getOrCreateStateSet()->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    return geode;
}

bool SetFirstVertex(const osg::Vec3d& point, osg::Geode* geode)
{
    QVL_RETURN_FALSE_IF_NULL_AT(geode, kSource, __LINE__);
    osg::Geometry* geometry = geode->getNumDrawables() > 0 ? geode->getDrawable(0)->asGeometry() : nullptr;
    QVL_RETURN_FALSE_IF_NULL_AT(geometry, kSource, __LINE__);
    // Only double-precision vertices are accepted; a float array ends in false.
    auto* vertices = dynamic_cast<osg::Vec3dArray*>(geometry->getVertexArray());
    QVL_RETURN_FALSE_IF_NULL_AT(vertices, kSource, __LINE__);
    // An empty array has no element 0 to move.
    QVL_RETURN_FALSE_IF_AT(vertices->empty(), kSource, __LINE__);
    (*vertices)[0] = point;
    // dirty() marks the array as changed so that its buffer is uploaded again, and dirtyBound()
    // makes OSG recompute the box; with the old box, a moved point could be culled while in view.
    vertices->dirty();
    geometry->dirtyBound();
    return true;
}

osg::ref_ptr<osg::Node> CloneModelNode(vk::IDataViewLayer* layer)
{
    vk::ITriModel1* model = GetLayerModel(layer, false);
    if (model == nullptr)
        return {};
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    if (constModel->GetNode(&node) != 0 || node == nullptr)
        return {};
    // The copy is deep, so changing it leaves the layer's own graph as it was.
    return dynamic_cast<osg::Node*>(node->clone(osg::CopyOp::DEEP_COPY_ALL));
}

bool DumpEdges(const std::string& path, const vel::VelPolyhedron& mesh)
{
    std::ofstream out(path, std::ios::trunc);
    QVL_RETURN_FALSE_IF_AT(!out, kSource, __LINE__);
    for (unsigned i = 0; i < mesh.nEdges; ++i) {
        const vel::Edge& edge = mesh.edges[i];
        out << "Edge_" << i << "(" << edge.vertex0 << ", " << edge.vertex1 << ", " << edge.face0 << ", " << edge.face1
            << ")";
        if (edge.vertex0 == edge.vertex1 || edge.face0 == edge.face1)
            out << "\nERROR: degenerate edge.\n";
        out << "\n";
        // An index out of range is reported here, and WriteFaceLine then writes nothing for that
        // face, so the dump goes on with the next edge.
        if (edge.face0 >= mesh.nFaces || edge.face1 >= mesh.nFaces)
            out << "\tERROR : face index is undefined.\n";
        WriteFaceLine(out, mesh, edge.face0, "Face0");
        WriteFaceLine(out, mesh, edge.face1, "Face1");
        out << "\n";
    }
    // Closing flushes the buffer first, so a write that fails only at the end, as on a full disk,
    // still shows in fail().
    out.close();
    return !out.fail();
}

bool DumpVertexRounding(const std::string& path, const osg::Vec3dArray& vertices)
{
    std::ofstream out(path, std::ios::trunc);
    QVL_RETURN_FALSE_IF_AT(!out, kSource, __LINE__);
    for (unsigned i = 0; i < vertices.size(); ++i) {
        const osg::Vec3d& v = vertices[i];
        out << "vertex (" << i << ") diff: {";
        // Writes what each coordinate loses when stored as float: 0.5 gives 0, while 0.1 gives
        // about -1.49e-09.
        for (int k = 0; k < 3; ++k)
            out << (k > 0 ? "," : "") << v[k] - static_cast<double>(static_cast<float>(v[k]));
        out << "}\n\n";
    }
    out.close();
    return !out.fail();
}

bool DumpDistances(const std::string& path, InclusionScan::IPolyhedron* polyhedron,
                   const std::vector<double>& distances)
{
    QVL_RETURN_FALSE_IF_NULL_AT(polyhedron, kSource, __LINE__);
    std::ofstream out(path, std::ios::trunc);
    QVL_RETURN_FALSE_IF_AT(!out, kSource, __LINE__);
    out << "index \t distance \t vertex\n";
    const unsigned count = polyhedron->GetVerticesCount();
    // The shorter of the two lists ends the dump, so surplus vertices or distances are left out
    // without an error.
    for (unsigned i = 0; i < count && i < distances.size(); ++i) {
        const vel::Vector3* v = polyhedron->GetVertex(i);
        // A distance of (almost) nothing is written as a tiny positive number.
        const double distance = std::fabs(distances[i]) < 1e-18 ? 1.11111e-19 : distances[i];
        // The substitution above also drops the sign: -1e-20 appears as 1.11111e-19, while -0.5 is
        // written unchanged.
        out << i << "\t\t" << distance << "\t{";
        if (v != nullptr)
            out << v->x << "," << v->y << "," << v->z;
        out << "}\n\n";
    }
    out.close();
    return !out.fail();
}

}  // namespace meshdiff
