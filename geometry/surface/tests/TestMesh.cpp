/*
 * Builds closed triangle meshes in memory, turns them into polyhedron file bytes, and obtains the
 * distance object the tests run against. Each builder fills vertices and triangles first, then
 * calls finish, which derives planes and edges from them and throws if the surface does not close.
 * Triangles share vertices by index, and that sharing is what lets finish pair the faces at an
 * edge. The splitting and isosurface code therefore keeps maps, so that a side used twice yields
 * one vertex. Code that changes vertices or triangles afterwards must call finish again before the
 * mesh is used.
 */
#include "TestMesh.h"

#include "ISurfaceStation.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using P = std::array<double, 3>;

P sub(const P& a, const P& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
P cross(const P& a, const P& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const P& a, const P& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Copies the value's bytes as they lie in memory, so the width and byte order are those of the
// machine. Callers cast to a fixed-width type first, because the argument's type decides how many
// bytes go out.
template <typename T>
void append(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Splits every triangle in four at the points middleOf gives for its sides.
void splitOnce(TestMesh& mesh, const std::function<P(const P&, const P&)>& middleOf)
{
    // Keyed by the sorted vertex pair, because two neighbouring triangles run along their common
    // side in opposite directions. Without the shared entry each would add its own middle point
    // and the mesh would come apart there.
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        const auto found = middle.find(key);
        if (found != middle.end())
            return found->second;
        // The point is held in a local before push_back, which may move the vertices that the two
        // arguments refer to.
        const P point = middleOf(mesh.vertices[a], mesh.vertices[b]);
        mesh.vertices.push_back(point);
        return middle[key] = static_cast<int>(mesh.vertices.size() - 1);
    };
    std::vector<std::array<std::int32_t, 3>> finer;
    for (const auto& f : mesh.triangles) {
        const int a = mid(f[0], f[1]), b = mid(f[1], f[2]), c = mid(f[2], f[0]);
        // Three corner triangles and the central one, all in the winding of the parent, so outward
        // stays outward.
        finer.insert(finer.end(), {{f[0], a, c}, {f[1], b, a}, {f[2], c, b}, {a, b, c}});
    }
    mesh.triangles.swap(finer);
}

}  // namespace

void TestMesh::finish(bool keepPlanes)
{
    if (!keepPlanes)
        planes.clear();
    // Starts after the planes already present, so with keepPlanes given ones stay as they are and
    // only missing ones at the end are computed.
    for (size_t f = planes.size(); f < triangles.size(); ++f) {
        const auto& t = triangles[f];
        // Counter-clockwise winding makes this cross product point outward. The triangle needs a
        // non-zero area, since the normal is divided by its length.
        P n = cross(sub(vertices[t[1]], vertices[t[0]]), sub(vertices[t[2]], vertices[t[0]]));
        const double length = std::sqrt(dot(n, n));
        for (double& c : n)
            c /= length;
        // The offset makes n.p + d zero on the plane and positive outside: a top face at z = 2
        // gives {0, 0, 1, -2}.
        planes.push_back({n[0], n[1], n[2], -dot(n, vertices[t[0]])});
    }
    std::map<std::pair<int, int>, std::vector<int>> sides;
    for (size_t f = 0; f < triangles.size(); ++f)
        for (int i = 0; i < 3; ++i) {
            const int a = triangles[f][i], b = triangles[f][(i + 1) % 3];
            // Faces are visited in rising order, so the lower face index comes first in each edge.
            sides[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(f));
        }
    edges.clear();
    for (const auto& [key, faces] : sides) {
        // A side with one face is a hole, and one with three or more is a junction that the two
        // face slots of an edge cannot hold.
        if (faces.size() != 2)
            throw std::runtime_error("test mesh is not closed and manifold: edge " + std::to_string(key.first) + "-" +
                                     std::to_string(key.second) + " has " + std::to_string(faces.size()) +
                                     " faces of " + std::to_string(triangles.size()));
        edges.push_back({key.first, key.second, faces[0], faces[1]});
    }
}

TestMesh makeBox(const std::array<double, 3>& lo, const std::array<double, 3>& hi)
{
    TestMesh mesh;
    // Bits 0, 1 and 2 of the index choose the upper x, y and z: vertex 5 is (hi, lo, hi). The
    // quads below rely on this numbering, and on lo being below hi on each axis for their winding.
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
    // Each side as a counter-clockwise quad seen from outside.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.triangles.push_back({q[0], q[1], q[2]});
        mesh.triangles.push_back({q[0], q[2], q[3]});
    }
    mesh.finish();
    return mesh;
}

TestMesh makeIcosphere(double radius, int levels)
{
    TestMesh mesh;
    const double t = (1 + std::sqrt(5.0)) / 2;
    const P base[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                        {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    // Only the direction of p matters, so the base points need no unit length and the splitting
    // below can pass a plain sum instead of a half.
    auto onSphere = [&](P p) {
        const double length = std::sqrt(dot(p, p));
        for (double& c : p)
            c *= radius / length;
        return p;
    };
    for (const P& p : base)
        mesh.vertices.push_back(onSphere(p));
    mesh.triangles = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                      {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int level = 0; level < levels; ++level)
        splitOnce(mesh, [&](const P& a, const P& b) { return onSphere({a[0] + b[0], a[1] + b[1], a[2] + b[2]}); });
    mesh.finish();
    return mesh;
}

// Needs at least two stacks and three slices. The poles are single vertices, first and last in the
// list, with the rings between them.
TestMesh makeUvSphere(double radius, int stacks, int slices)
{
    TestMesh mesh;
    mesh.vertices.push_back({0, 0, radius});
    for (int i = 1; i < stacks; ++i) {
        // For the middle ring theta is a rounded pi/2, whose cosine is about 6e-17 and not 0,
        // hence the explicit zero below.
        const double theta = M_PI * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double phi = 2 * M_PI * j / slices;
            // The middle ring exactly in z = 0, as a mesh made with the plane in mind has it.
            const double z = 2 * i == stacks ? 0.0 : radius * std::cos(theta);
            mesh.vertices.push_back(
                {radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi), z});
        }
    }
    mesh.vertices.push_back({0, 0, -radius});
    const int south = static_cast<int>(mesh.vertices.size() - 1);
    // Rings count from 1, after the north pole, and j wraps round: with 8 slices, ring(2, 8) is 9,
    // the same vertex as ring(2, 0).
    auto ring = [&](int i, int j) { return 1 + (i - 1) * slices + j % slices; };
    for (int j = 0; j < slices; ++j) {
        mesh.triangles.push_back({0, ring(1, j), ring(1, j + 1)});
        // Takes the ring in the opposite direction to the north cap, so that this triangle also
        // faces outward.
        mesh.triangles.push_back({south, ring(stacks - 1, j + 1), ring(stacks - 1, j)});
    }
    for (int i = 1; i + 1 < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            mesh.triangles.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            mesh.triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
    mesh.finish();
    return mesh;
}

TestMesh scaled(TestMesh mesh, const std::array<double, 3>& factor)
{
    // The product of the factors must be positive: a mirrored mesh would keep its index order and
    // its normals would turn inward.
    for (P& v : mesh.vertices)
        for (int k = 0; k < 3; ++k)
            v[k] *= factor[k];
    mesh.planes.clear();
    mesh.finish();
    return mesh;
}

TestMesh split(TestMesh mesh, int levels)
{
    // Middle points stay on the flat triangles, so the shape does not change. The levels need no
    // finish between them, as splitOnce reads only vertices and triangles.
    for (int level = 0; level < levels; ++level)
        splitOnce(mesh, [](const P& a, const P& b) -> P {
            return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        });
    mesh.finish();
    return mesh;
}

TestMesh makeIsosurfaceSphere(const std::array<double, 3>& centre, double radius, int n)
{
    TestMesh mesh;
    // The grid reaches 1.3 radii from the centre on each side, so the sphere never meets its
    // border, where the surface would be left open. With n = 1 all corners lie outside and the
    // mesh is empty.
    const double lo = -1.3 * radius, step = 2.6 * radius / n;
    auto gridPoint = [&](int i, int j, int k) {
        return P{centre[0] + lo + i * step, centre[1] + lo + j * step, centre[2] + lo + k * step};
    };
    auto field = [&](const P& p) { return std::sqrt(dot(sub(p, centre), sub(p, centre))) - radius; };
    // There are n + 1 points along an axis, so with n = 2 the point (1, 2, 0) is 1 + 3 * 2 = 7.
    // The total, (n + 1)^3, must fit an int.
    auto id = [&](int i, int j, int k) { return i + (n + 1) * (j + (n + 1) * k); };
    std::map<std::pair<int, int>, int> cut;  // grid edge -> mesh vertex
    auto cutVertex = [&](int a, const P& pa, int b, const P& pb) {
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        const auto found = cut.find(key);
        if (found != cut.end())
            return found->second;
        // One end is negative and the other is not, so the divisor is never zero and s lies from 0
        // to 1: values -0.1 and 0.3 give 0.25.
        const double fa = field(pa), fb = field(pb), s = fa / (fa - fb);
        mesh.vertices.push_back(
            {pa[0] + s * (pb[0] - pa[0]), pa[1] + s * (pb[1] - pa[1]), pa[2] + s * (pb[2] - pa[2])});
        return cut[key] = static_cast<int>(mesh.vertices.size() - 1);
    };
    // Six tetrahedra around the main diagonal 0-7 of each cube; neighbouring cubes split
    // their shared sides the same way, so the surface closes.
    const int tets[6][4] = {{0, 1, 3, 7}, {0, 3, 2, 7}, {0, 2, 6, 7}, {0, 6, 4, 7}, {0, 4, 5, 7}, {0, 5, 1, 7}};
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                int ids[8];
                P pts[8];
                for (int c = 0; c < 8; ++c) {
                    ids[c] = id(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                    pts[c] = gridPoint(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                }
                for (const auto& tet : tets) {
                    // A corner exactly on the sphere counts as outside, the same way in each
                    // tetrahedron that touches it.
                    std::vector<int> in, out;
                    for (int c : tet)
                        (field(pts[c]) < 0 ? in : out).push_back(c);
                    if (in.empty() || out.empty())
                        continue;
                    auto emit = [&](int a, int b, int c, const P& inside) {
                        std::array<std::int32_t, 3> t{a, b, c};
                        const P normal =
                            cross(sub(mesh.vertices[b], mesh.vertices[a]), sub(mesh.vertices[c], mesh.vertices[a]));
                        // Turns the triangle so that its normal points away from the inside
                        // corner, which frees the callers from caring about winding.
                        if (dot(normal, sub(mesh.vertices[a], inside)) < 0)
                            std::swap(t[1], t[2]);
                        mesh.triangles.push_back(t);
                    };
                    auto v = [&](int a, int b) { return cutVertex(ids[a], pts[a], ids[b], pts[b]); };
                    // One corner is cut off from the other three, so the surface crosses three
                    // edges and gives one triangle.
                    if (in.size() == 1 || out.size() == 1) {
                        const bool oneIn = in.size() == 1;
                        const int apex = oneIn ? in[0] : out[0];
                        const std::vector<int>& rest = oneIn ? out : in;
                        const int a = v(apex, rest[0]), b = v(apex, rest[1]), c = v(apex, rest[2]);
                        emit(a, b, c, oneIn ? pts[apex] : pts[rest[0]]);
                    } else {
                        // With two corners on each side four edges are crossed. Neighbours in the
                        // order a, b, c, d share a corner, so they go round the quad without
                        // crossing, and its diagonal a-c lies within this tetrahedron, where no
                        // neighbour has to match it.
                        const int a = v(in[0], out[0]), b = v(in[0], out[1]), c = v(in[1], out[1]),
                                  d = v(in[1], out[0]);
                        emit(a, b, c, pts[in[0]]);
                        emit(a, c, d, pts[in[0]]);
                    }
                }
            }
    mesh.finish();
    return mesh;
}

std::string polyhedronFileBytes(const TestMesh& mesh, int faceIndices)
{
    std::string out;
    append(out, static_cast<std::int32_t>(mesh.edges.size()));
    append(out, static_cast<std::int32_t>(mesh.triangles.size()));
    append(out, static_cast<std::int32_t>(mesh.vertices.size()));
    for (const auto& v : mesh.vertices)
        for (double c : v)
            append(out, c);
    // The file has the two faces before the two vertices, the reverse of the order in memory.
    // Indices are written in 16 bits, so they must not exceed 65535.
    for (const auto& e : mesh.edges)
        for (int i : {2, 3, 0, 1})
            append(out, static_cast<std::uint16_t>(e[i]));
    for (size_t f = 0; f < mesh.triangles.size(); ++f) {
        append(out, static_cast<std::int32_t>(faceIndices));
        // With faceIndices 5 a face is written as its three vertices followed by the first one
        // twice.
        for (int i = 0; i < faceIndices; ++i)
            append(out, static_cast<std::uint16_t>(mesh.triangles[f][i < 3 ? i : 0]));
        for (double c : mesh.planes[f])
            append(out, c);
    }
    return out;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are flushed before the
    // function returns. Binary mode keeps newline bytes from being translated.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

DistancePtr makeDistance()
{
    ISSEStation* station = MakeStation();
    void* object = nullptr;
    // After a failed query the pointer is dropped, so the releaser never runs on it; unique_ptr
    // skips its deleter for null.
    if (!station->Query(&kSurfaceDistanceId, &object))
        object = nullptr;
    station->Release();
    return DistancePtr(static_cast<ISurfaceDistance64*>(object));
}
