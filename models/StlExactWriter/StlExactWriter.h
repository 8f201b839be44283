// Saves a 3D model of one double-precision geometry as ASCII STL with every
// coordinate to 16 significant digits, so that models built from exact
// geometry (the MME stones) keep their precision on disk.
#pragma once

#include <vk/IData.h>
#include <vk/ILoaders.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>

#include <osg/Geometry>
#include <osg/NodeVisitor>

#include <string>
#include <vector>

namespace vk {

// Collects the geometries of a graph in the order the walk meets them, the
// children of switches that are off and every level of detail included.
class OSGAllNodesExtractor : public osg::NodeVisitor {
public:
    OSGAllNodesExtractor();
    void apply(osg::Geode& geode) override;

    std::vector<osg::ref_ptr<osg::Geometry>> geometries;
};

class CStlExactWriter : public IDataSaver, public qvl::Singleton<CStlExactWriter, IDataSaver>, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStlExactWriter)
    QVL_CLASS_ID("com.velquor.vk.CStlExactWriter/1.0")
    int QueryInterface(const char* id, void** out) override;

    int SaveData(const char* path, IData* data) override;

    // The STL text of one geometry; -11 when its vertices are not double
    // precision, a primitive set is of a mode that has no triangles, or an
    // index lies past the vertices.
    static int Format(const osg::Geometry& geometry, std::string* out);
};

}  // namespace vk
