// Writes a sample stone for the tools that only offer themselves for stones:
// a round brilliant of 6.5 mm with three inclusions, as an OpenSceneGraph
// file (.osgt or .osgb, by the name given). The marks are those that the MME
// loader gives a stone and that the ray-tracing renderer, the stone view
// presets and the model comparison look for: the stone's geode carries the
// string user value "ModelType" = "Rough", a group marked "ContainerType" =
// "Inclusions" holds one geode per inclusion marked "ModelType" =
// "Inclusion", and every facet is a polygon of its own.
//
//     StoneSample stone-sample.osgt
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/ValueObject>
#include <osgDB/WriteFile>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Solid {
    std::vector<osg::Vec3d> points;
    std::vector<std::vector<unsigned int>> faces;  // counter-clockwise seen from outside
};

// A round brilliant of `segments` facets around the z axis: the table at
// z = crown, the girdle of `radius` at z = 0 and the culet at z = -pavilion.
Solid Brilliant(int segments, double radius, double table, double crown, double pavilion)
{
    Solid s;
    const double step = 2.0 * osg::PI / segments;
    for (int i = 0; i < segments; ++i)
        s.points.emplace_back(table * std::cos(i * step), table * std::sin(i * step), crown);
    for (int i = 0; i < segments; ++i)
        s.points.emplace_back(radius * std::cos(i * step), radius * std::sin(i * step), 0.0);
    s.points.emplace_back(0.0, 0.0, -pavilion);
    const auto n = static_cast<unsigned int>(segments);
    std::vector<unsigned int> top;
    for (unsigned int i = 0; i < n; ++i)
        top.push_back(i);
    s.faces.push_back(top);
    for (unsigned int i = 0; i < n; ++i) {
        const unsigned int next = (i + 1) % n;
        s.faces.push_back({n + i, n + next, next, i});
        s.faces.push_back({n + next, n + i, 2 * n});
    }
    return s;
}

// An octahedron of half-diagonal `size` at `centre`, stretched along z.
Solid Octahedron(const osg::Vec3d& centre, double size, double stretch)
{
    Solid s;
    s.points = {centre + osg::Vec3d(size, 0, 0),           centre + osg::Vec3d(0, size, 0),
                centre + osg::Vec3d(-size, 0, 0),          centre + osg::Vec3d(0, -size, 0),
                centre + osg::Vec3d(0, 0, size * stretch), centre + osg::Vec3d(0, 0, -size * stretch)};
    s.faces = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}};
    return s;
}

// A box between two corners.
Solid Box(const osg::Vec3d& low, const osg::Vec3d& high)
{
    Solid s;
    for (int i = 0; i < 8; ++i)
        s.points.emplace_back(i & 1 ? high.x() : low.x(), i & 2 ? high.y() : low.y(), i & 4 ? high.z() : low.z());
    s.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return s;
}

osg::ref_ptr<osg::Geode> Geode(const Solid& solid, const osg::Vec4& colour)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(new osg::Vec3dArray(solid.points.begin(), solid.points.end()));
    for (const auto& face : solid.faces)
        geometry->addPrimitiveSet(new osg::DrawElementsUInt(osg::PrimitiveSet::POLYGON, face.begin(), face.end()));
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    colours->push_back(colour);
    geometry->setColorArray(colours.get(), osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
    if (argc != 2) {
        std::fprintf(stderr, "usage: StoneSample output.osgt|output.osgb\n");
        return 2;
    }
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->setName("Sample stone");
    osg::ref_ptr<osg::Geode> stone = Geode(Brilliant(16, 3.25, 1.85, 0.95, 2.8), osg::Vec4(0.85f, 0.9f, 1.0f, 1.0f));
    stone->setUserValue("ModelType", std::string("Rough"));
    root->addChild(stone.get());

    osg::ref_ptr<osg::Group> inclusions = new osg::Group;
    inclusions->setUserValue("ContainerType", std::string("Inclusions"));
    const Solid solids[] = {Octahedron({0.8, 0.4, -0.3}, 0.35, 1.4), Box({-1.3, -0.9, -0.9}, {-0.6, -0.5, -0.5}),
                            Octahedron({-0.2, 1.1, 0.35}, 0.25, 0.8)};
    for (const Solid& solid : solids) {
        osg::ref_ptr<osg::Geode> inclusion = Geode(solid, osg::Vec4(0.6f, 0.1f, 0.05f, 1.0f));
        inclusion->setUserValue("ModelType", std::string("Inclusion"));
        inclusion->setUserValue("InclusionType", std::string("3D"));
        inclusion->setUserValue("3DInclusionType", std::string("ConvexNonconvex"));
        inclusions->addChild(inclusion.get());
    }
    root->addChild(inclusions.get());

    // Written under a temporary name first, so that an interrupted run leaves
    // no half file that the build would take as made.
    const std::string target = argv[1];
    const std::string extension = target.substr(target.find_last_of('.') + 1);
    const std::string partial = target + ".part." + extension;
    if (!osgDB::writeNodeFile(*root, partial) || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "StoneSample: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
