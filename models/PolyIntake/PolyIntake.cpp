/*
 * Turns an MME file into a model item in two steps. ReadScene has the reader parse the stones and
 * then the inclusions, and builds an OpenSceneGraph tree: one geode per stone under the root, and
 * the inclusion geodes together in a group of their own. LoadData hands that tree to the imported
 * model factory, labels the result with the file's name and path, and passes it to the caller as
 * IData.
 */
#include "PolyIntake.h"

#include <qvl/utils/FileSystem.h>
#include <vk/ITriModel.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PolygonMode>
#include <osg/ValueObject>

#include <cstring>
#include <new>

namespace vk {

namespace {

// The colour goes as the file's program gave it, on the 0-255 scale in one
// double-precision triple; the geometry carries no normals.
osg::ref_ptr<osg::Geometry> MakeGeometry(const CMMEReader::Polyhedron& polyhedron, const osg::Vec3d& colour)
{
    osg::ref_ptr<osg::Vec3dArray> vertices = new osg::Vec3dArray;
    vertices->reserve(polyhedron.vertices.size());
    for (const auto& v : polyhedron.vertices)
        vertices->push_back(osg::Vec3d(v[0], v[1], v[2]));
    // The faces go to the geometry in one list rather than one by one.
    osg::Geometry::PrimitiveSetList faces;
    faces.reserve(polyhedron.faces.size());
    for (const std::vector<uint32_t>& face : polyhedron.faces) {
        // GL_POLYGON takes a face with any number of corners as it is. In line mode only the
        // outline is drawn, with no diagonals from a triangulation.
        faces.push_back(new osg::DrawElementsUInt(GL_POLYGON, face.begin(), face.end()));
    }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->setPrimitiveSetList(faces);
    osg::ref_ptr<osg::Vec3dArray> colours = new osg::Vec3dArray(1, &colour);
    // The array holds a single colour, which BIND_OVERALL applies to the whole geometry.
    geometry->setColorArray(colours.get(), osg::Array::BIND_OVERALL);
    return geometry;
}

// Runs a read of the reader: a count whose array cannot be had fails it, as
// a file that cannot be parsed does.
template <class F>
bool Guarded(F&& read)
{
    // The reader's own checks bound a count by the file, but memory can still run out below that
    // bound. Catching it here keeps the exception from leaving LoadData through an interface that
    // reports errors by status codes.
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

int CPolyIntake::QueryInterface(const char* id, void** out)
{
    // IObject and IObjectBase are both answered through the IDataLoader2 base, so a caller asking
    // for either gets the pointer of the same base.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataLoader2>(IDataLoader2::IID(), this),
                                qvl::QueryPart<IDataLoader2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDataLoader2>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

osg::ref_ptr<osg::Group> CPolyIntake::ReadScene(const char* path)
{
    CMMEReader reader;
    std::vector<CMMEReader::NamedPolyhedron> stones;
    // One bad polyhedron chunk drops the whole scene, including stones already read. A file
    // without such chunks still goes on and gets a root.
    if (!Guarded([&] { return reader.Open(path) && reader.ReadPolyhedra(stones); }))
        return nullptr;

    // White stones and red inclusions, on the scale of 255.
    const osg::Vec3d stoneColour(255.0, 255.0, 255.0);
    const osg::Vec3d inclusionColour(100.0, 0.0, 0.0);
    osg::ref_ptr<osg::Group> root = new osg::Group;
    for (const CMMEReader::NamedPolyhedron& stone : stones) {
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->setUserValue("ModelType", std::string("Rough"));
        geode->addDrawable(MakeGeometry(stone, stoneColour).get());
        root->addChild(geode.get());
    }

    // The inclusion models that cannot be read are left out.
    std::vector<std::shared_ptr<CMMEReader::InclusionModel>> inclusions;
    // The same reader goes on, so the inclusions share the read budget and the face limit with the
    // stones. The result of the read is ignored; only a failed allocation ends the load here.
    if (!Guarded([&] {
            reader.ReadInclusionModels(inclusions);
            return true;
        }))
        return nullptr;
    osg::ref_ptr<osg::Group> group;
    for (const auto& model : inclusions) {
        // These are borrowed pointers; the shared pointers in inclusions keep the objects alive
        // throughout the loop.
        const auto* model3d = dynamic_cast<const CMMEReader::InclusionModel3d*>(model.get());
        if (model3d == nullptr)
            continue;
        for (const auto& component : model3d->components) {
            const auto* polyhedral =
                dynamic_cast<const CMMEReader::InclusionModel3DComponentPolyhedron*>(component.get());
            if (polyhedral == nullptr || (component->kind != 2 && component->kind != 3) || !polyhedral->polyhedron)
                continue;
            osg::ref_ptr<osg::Geode> geode = new osg::Geode;
            geode->setUserValue("ModelType", std::string("Inclusion"));
            geode->setUserValue("InclusionType", std::string("3D"));
            geode->setUserValue("3DInclusionType", std::string("ConvexNonconvex"));
            geode->addDrawable(MakeGeometry(*polyhedral->polyhedron, inclusionColour).get());
            // The group is made with the first usable component, so a scene without any has no
            // empty container. Components of all models go into this one group.
            if (!group) {
                group = new osg::Group;
                group->setUserValue("ContainerType", std::string("Inclusions"));
            }
            group->addChild(geode.get());
        }
    }
    if (group)
        root->addChild(group.get());

    osg::StateSet* state = root->getOrCreateStateSet();
    // Without normals lighting would have nothing to work with. OVERRIDE on the root makes both
    // settings win over the state of nodes below, unless that state is marked PROTECTED.
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    state->setAttribute(new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::LINE),
                        osg::StateAttribute::OVERRIDE);
    return root;
}

int CPolyIntake::LoadData(const char* path, IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // A file that cannot be read fails without a word, whatever the reason.
    osg::ref_ptr<osg::Group> root = ReadScene(path);
    if (!root)
        return qvl::STATUS_FILE_ERROR;

    // The text after the last backslash or slash.
    const std::string full(path);
    // Both separators count on every platform: C:\stones\a.mme and /stones/a.mme both give a.mme,
    // and a bare a.mme stays whole.
    const size_t separator = full.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? full : full.substr(separator + 1);
    qvl::Ref<ITriModelFactory> factory = GetImport<ITriModelFactory>("TriModelFactory");
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    qvl::Ref<ITriModel> model;
    QVL_FORWARD_FAILURE(factory->Create(root.get(), name.c_str(), model.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(model.Get());
    qvl::Ref<IFileData> file;
    // The path is set only if the model offers IFileData; lacking that interface is no error,
    // while lacking IData below is one.
    if (model->QueryInterface(IFileData::IID(), reinterpret_cast<void**>(file.OutParam())) >= 0 && file.Get())
        file->SetFileName(path);
    // The caller's pointer is written only after this last check, so a failed load leaves it
    // untouched. Detach then hands the reference over, and releasing it is up to the caller.
    qvl::Ref<IData> data;
    model->QueryInterface(IData::IID(), reinterpret_cast<void**>(data.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(data.Get());
    *out = data.Detach();
    return qvl::STATUS_OK;
}

}  // namespace vk
