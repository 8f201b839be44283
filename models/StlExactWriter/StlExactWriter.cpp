#include "StlExactWriter.h"

#include <vk/ITriModel.h>

#include <qvl/utils/FileSystem.h>

#include <osg/Geode>

#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

namespace vk {

namespace {

// The writer's check lines name it as its callers know it.
const char* const kSource = "StlExactWriter";

using Point = std::array<double, 3>;

Point Cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Distance(const Point& a, const Point& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The normal of the triangle as written; a degenerate triangle gets the
// unset value 1e300 in every component rather than a made-up direction.
Point Normal(const Point& p0, const Point& p1, const Point& p2)
{
    const Point c0 = Cross(p0, p1), c1 = Cross(p1, p2), c2 = Cross(p2, p0);
    const Point n = {c0[0] + c1[0] + c2[0], c0[1] + c1[1] + c2[1], c0[2] + c1[2] + c2[2]};
    const double perimeter = Distance(p0, p1) + Distance(p1, p2) + Distance(p2, p0);
    const double length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(length2 > 1e-22 * perimeter * perimeter))
        return {1e300, 1e300, 1e300};
    const double scale = 1.0 / std::sqrt(length2);
    return {n[0] * scale, n[1] * scale, n[2] * scale};
}

class FacetWriter {
public:
    explicit FacetWriter(const osg::Vec3dArray& vertices) : m_vertices(vertices) {}

    void Facet(unsigned int a, unsigned int b, unsigned int c)
    {
        const Point p[3] = {At(a), At(b), At(c)};
        Line("facet normal", Normal(p[0], p[1], p[2]));
        m_text += "outer loop\n";
        for (const Point& corner : p)
            Line("vertex", corner);
        m_text += "endloop\nendfacet\n";
    }

    std::string& Text() { return m_text; }

private:
    Point At(unsigned int index) const
    {
        const osg::Vec3d& v = m_vertices[index];
        return {v.x(), v.y(), v.z()};
    }

    void Line(const char* head, const Point& p)
    {
        m_text += head;
        for (double value : p) {
            m_text += ' ';
            Number(value);
        }
        m_text += '\n';
    }

    // 16 significant digits in the general notation, as a stream set to
    // precision 16 writes a double; to_chars is the same text without the
    // stream's cost per number, which a mesh of millions of facets feels.
    void Number(double value)
    {
        char digits[32];
        const std::to_chars_result end =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 16);
        m_text.append(digits, end.ptr);
    }

    const osg::Vec3dArray& m_vertices;
    std::string m_text;
};

}  // namespace

OSGAllNodesExtractor::OSGAllNodesExtractor()
    : osg::NodeVisitor(osg::NodeVisitor::NODE_VISITOR, osg::NodeVisitor::TRAVERSE_ALL_CHILDREN)
{
}

void OSGAllNodesExtractor::apply(osg::Geode& geode)
{
    for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
        if (auto* geometry = dynamic_cast<osg::Geometry*>(geode.getDrawable(i)))
            geometries.emplace_back(geometry);
    traverse(geode);
}

int CStlExactWriter::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IDataSaver>(IDataSaver::IID(), this), qvl::QueryPart<IDataSaver>(qvl::IObject::IID(), this),
         qvl::QueryPart<IDataSaver>(qvl::IObjectBase::IID(), this)});
}

int CStlExactWriter::Format(const osg::Geometry& geometry, std::string* out)
{
    const auto* vertices = dynamic_cast<const osg::Vec3dArray*>(geometry.getVertexArray());
    if (vertices == nullptr)
        return qvl::STATUS_NOT_SUPPORTED;
    // Everything is checked before anything is written: a file is either
    // whole or not touched.
    for (unsigned int s = 0; s < geometry.getNumPrimitiveSets(); ++s) {
        const osg::PrimitiveSet& set = *geometry.getPrimitiveSet(s);
        const GLenum mode = set.getMode();
        if (mode != GL_TRIANGLES && mode != GL_TRIANGLE_STRIP && mode != GL_POLYGON)
            return qvl::STATUS_NOT_SUPPORTED;
        for (unsigned int i = 0; i < set.getNumIndices(); ++i)
            if (set.index(i) >= vertices->size())
                return qvl::STATUS_NOT_SUPPORTED;
    }

    FacetWriter writer(*vertices);
    writer.Text() += "solid 0\n";
    for (unsigned int s = 0; s < geometry.getNumPrimitiveSets(); ++s) {
        const osg::PrimitiveSet& set = *geometry.getPrimitiveSet(s);
        const unsigned int count = set.getNumIndices();
        switch (set.getMode()) {
        case GL_TRIANGLES:
            for (unsigned int t = 0; t + 2 < count; t += 3)
                writer.Facet(set.index(t), set.index(t + 1), set.index(t + 2));
            break;
        case GL_TRIANGLE_STRIP:
            // Odd triangles swap their first two corners, so that every facet
            // of the strip turns the same way.
            for (unsigned int i = 0; i + 2 < count; ++i) {
                if (i % 2 == 0)
                    writer.Facet(set.index(i), set.index(i + 1), set.index(i + 2));
                else
                    writer.Facet(set.index(i + 1), set.index(i), set.index(i + 2));
            }
            break;
        default:
            // Polygons of a model are convex faces: a fan from the first
            // corner covers the whole face with the face's own turn. A face
            // of other than three corners is still told of, as a model that
            // was not triangulated.
            if (count != 3)
                std::cout << "Warning: model is not triangulated!" << std::endl;
            for (unsigned int i = 1; i + 1 < count; ++i)
                writer.Facet(set.index(0), set.index(i), set.index(i + 1));
            break;
        }
    }
    writer.Text() += "endsolid 0";
    *out = std::move(writer.Text());
    return qvl::STATUS_OK;
}

int CStlExactWriter::SaveData(const char* path, IData* data)
{
    qvl::Ref<ITriModel> model;
    if (data != nullptr)
        data->QueryInterface(ITriModel::IID(), reinterpret_cast<void**>(model.OutParam()));
    QVL_CHECK_PRECOND_AT(path != nullptr, kSource, __LINE__);
    QVL_CHECK_PRECOND_AT(model.Get() != nullptr, kSource, __LINE__);
    osg::Node* root = nullptr;
    QVL_FORWARD_FAILURE_AT(static_cast<const ITriModel*>(model.Get())->GetNode(&root), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(root, kSource, __LINE__);

    OSGAllNodesExtractor extractor;
    root->accept(extractor);
    if (extractor.geometries.size() != 1)
        return qvl::STATUS_NOT_SUPPORTED;
    std::string text;
    // A model that cannot be written as it is, like one of several
    // geometries, is refused without a word.
    const int formatted = Format(*extractor.geometries.front(), &text);
    if (formatted < 0)
        return formatted;

    // The old file is replaced only by a whole new one: a file cut short
    // would pass for a model with fewer facets.
    switch (FileSystem::ReplaceFile(path, text)) {
    case FileSystem::ReplaceResult::Replaced:
        break;
    case FileSystem::ReplaceResult::NotCreated:
        return qvl::STATUS_FAIL;
    case FileSystem::ReplaceResult::NotWritten:
        std::cout << "Cannot write file \"" << path << "\": " << std::strerror(errno) << std::endl;
        return qvl::STATUS_FILE_ERROR;
    }
    return qvl::STATUS_OK;
}

}  // namespace vk
