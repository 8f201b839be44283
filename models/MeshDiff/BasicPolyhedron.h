// A 3D model's first geometry as a polyhedron of the geometry library: what
// the metric calculator measures, and what the comparison paints once it is
// turned back into a model. Also welds, triangulates and refines it.
#pragma once

#include <FacetMath/VelPolyhedron.h>
#include <InclusionScan/IPolyhedron.h>
#include <qvl/ObjectImpl.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/NodeVisitor>

#include <vector>

namespace meshdiff {

// Collects every geometry of a graph with the geode holding it, hidden nodes
// included.
class OSGAllNodesExtractor : public osg::NodeVisitor {
public:
    OSGAllNodesExtractor();
    void apply(osg::Geode& geode) override;

    std::vector<osg::ref_ptr<osg::Geometry>> geometries;
    std::vector<osg::ref_ptr<osg::Geode>> geodes;
};

// Two positions closer than this in every coordinate are one vertex.
constexpr double kWeldTolerance = 1e-6;

class CBasicPolyhedron : public InclusionScan::IPolyhedron,
                         public InclusionScan::IPolyhedronConverter,
                         public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CBasicPolyhedron)
public:
    // Each throws (the throwing check) when the model cannot be read.
    explicit CBasicPolyhedron(vk::ITriModel& model);
    explicit CBasicPolyhedron(osg::Node* node);
    explicit CBasicPolyhedron(const vel::VelPolyhedron& polyhedron);
    explicit CBasicPolyhedron(InclusionScan::IPolyhedron& other);
    CBasicPolyhedron(const CBasicPolyhedron& other);
    virtual ~CBasicPolyhedron();

    int QueryInterface(const char* id, void** out) override;

    unsigned GetVerticesCount() override;
    const vel::Vector3* GetVertex(unsigned i) override;
    unsigned GetSidesCount() override;
    unsigned GetSideVerticesCount(unsigned i) override;
    const unsigned* GetSideInds(unsigned i) override;
    const vel::Plane3* GetSidePlane(unsigned i) override;
    unsigned GetBonesCount() override;
    const vel::Edge* GetBone(unsigned i) override;

    void Convert(vk::ITriModelFactory* factory, vk::ITriModel** out) override;
    void ConvertOptimized(vk::ITriModelFactory* factory, bool stripify, vk::ITriModel** out) override;

    // Splits every face that is no triangle; unchanged when one cannot be split.
    void Triangulate();
    // Halves the longest edge of every triangle longer than maxEdgeLength,
    // pass after pass, until none is. Each face is split on its own: a
    // neighbour whose longest edge is another keeps the common edge whole.
    // False (nothing changed) for a length that is not positive or a face
    // that is no triangle.
    bool Refine(double maxEdgeLength);
    // Merges vertices closer than kWeldTolerance and drops the faces that
    // lose their area by it.
    void WeldVertices();
    void Transform(const double matrix[16]);
    void Scale(double factor);
    void GetPolyhedron(vel::VelPolyhedron& out) const;
    const vel::VelPolyhedron& Polyhedron() const { return m_polyhedron; }
    void Clear();
    void RoundToFloat();

private:
    void BuildFromNode(osg::Node* node);
    osg::ref_ptr<osg::Group> BuildOptimizedGraph(bool stripify) const;
    void CreateModel(vk::ITriModelFactory* factory, osg::Group* group, vk::ITriModel** out) const;

    vel::VelPolyhedron m_polyhedron;
};

}  // namespace meshdiff
