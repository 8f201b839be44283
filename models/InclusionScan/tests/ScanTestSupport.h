// What the tests of the analysis's polyhedron, simplifier and rough model
// share: a cube of square sides, an octahedron-based sphere of triangles,
// voxel balls, and the text of a thrown failure.
#pragma once

#include "IProgressBar.h"
#include "VoxelCube.h"

#include <FacetMath/Edge.h>
#include <FacetMath/VelPolyhedron.h>
#include <qvl/ObjectImpl.h>

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace scantest {

// The text of the std::runtime_error that run throws; empty when it throws none.
inline std::string ThrownText(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

inline bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The cube [-h, h]^3 with six square sides, outward loops.
inline vel::VelPolyhedron QuadCube(double h)
{
    vel::VelPolyhedron p;
    p.resizeVertexes(8, false);
    for (unsigned i = 0; i < 8; ++i)
        p.vertexes[i] = vel::Vector3((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
    const unsigned quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    p.resizeFaces(6, false);
    for (unsigned f = 0; f < 6; ++f)
        p.faces[f].copyFrom(quads[f], 4);
    p.initEdges();
    p.calcPlanes();
    return p;
}

// The closed polyhedron of the triangles over the points, with its edges and planes.
inline vel::VelPolyhedron TrianglePolyhedron(const std::vector<vel::Vector3>& points,
                                             const std::vector<std::array<unsigned, 3>>& triangles)
{
    vel::VelPolyhedron p;
    p.resizeVertexes(static_cast<unsigned>(points.size()), false);
    for (unsigned i = 0; i < points.size(); ++i)
        p.vertexes[i] = points[i];
    p.resizeFaces(static_cast<unsigned>(triangles.size()), false);
    for (unsigned f = 0; f < triangles.size(); ++f)
        p.faces[f].copyFrom(triangles[f].data(), 3);
    p.initEdges();
    p.calcPlanes();
    return p;
}

// A sphere of the given radius: an octahedron whose triangles are split
// `levels` times into four, the new vertices pushed out onto the sphere.
// 8 * 4^levels triangles.
inline vel::VelPolyhedron Sphere(double radius, int levels)
{
    std::vector<vel::Vector3> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<std::array<unsigned, 3>> triangles = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                                      {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<unsigned, unsigned>, unsigned> middles;
        auto middle = [&](unsigned a, unsigned b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            vel::Vector3 m = (points[a] + points[b]) * 0.5;
            m.normalize(1.0);
            points.push_back(m);
            return middles[key] = static_cast<unsigned>(points.size() - 1);
        };
        std::vector<std::array<unsigned, 3>> finer;
        for (const auto& t : triangles) {
            const unsigned ab = middle(t[0], t[1]), bc = middle(t[1], t[2]), ca = middle(t[2], t[0]);
            finer.push_back({t[0], ab, ca});
            finer.push_back({ab, t[1], bc});
            finer.push_back({ca, bc, t[2]});
            finer.push_back({ab, bc, ca});
        }
        triangles.swap(finer);
    }
    for (vel::Vector3& point : points)
        point = point * radius;
    return TrianglePolyhedron(points, triangles);
}

// Every edge of the polyhedron lies in exactly two faces.
inline bool Closed(const vel::VelPolyhedron& p)
{
    for (unsigned e = 0; e < p.nEdges; ++e)
        if (p.edges[e].face0 == vel::cNoIndex || p.edges[e].face1 == vel::cNoIndex)
            return false;
    return p.nEdges > 0;
}

// A cube of `side`^3 voxels at `background`, with `value` inside the ball of
// `radius` voxels about its centre.
inline qvl::Ref<inclusionscan::CVoxelCube> BallScan(int side, double radius, std::uint8_t value,
                                                    std::uint8_t background)
{
    qvl::Ref<inclusionscan::CVoxelCube> cube(new inclusionscan::CVoxelCube(side, side, side));
    const double c = side / 2.0;
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = x + 0.5 - c, dy = y + 0.5 - c, dz = z + 0.5 - c;
                *cube->GetVoxelPtr(x, y, z) = dx * dx + dy * dy + dz * dz <= radius * radius ? value : background;
            }
    return cube;
}

// A progress bar as a caller would hand one in: it keeps what it is told.
class RecordingBar : public IProgressBar, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(RecordingBar)
public:
    virtual ~RecordingBar() = default;
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IProgressBar>(IProgressBar::IID(), this),
                                    qvl::QueryPart<IProgressBar>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IProgressBar>(qvl::IObjectBase::IID(), this)});
    }
    void SetText(const char* text) override { texts.push_back(text != nullptr ? text : ""); }
    void SetMaximumProgress(int) override {}
    void SetProgress(int value) override { values.push_back(value); }
    bool IsCanceled() override { return cancel; }
    int GetProgress() override { return values.empty() ? 0 : values.back(); }

    std::vector<std::string> texts;
    std::vector<int> values;
    bool cancel = false;
};

// Runs in another working directory and comes back.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

}  // namespace scantest
