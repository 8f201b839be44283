/*
 * Gives a test stone in forms that can be compared with one another: a point test, an exact
 * volume, a closed mesh and a voxel scan. Octagon derives the first three from the same five
 * numbers. Voxelise turns a point test into grey values, while IsInside goes from a mesh back to a
 * point test, so mesh and scan can be checked against the same points.
 */
#include "ScanFixtures.h"

#include <cmath>

namespace scanfixtures {

bool Octagon::Contains(double x, double y, double z) const
{
    const double dx = std::fabs(x - c), dy = std::fabs(y - c);
    return dx <= h && dy <= h && dx + dy <= k && z >= lo && z <= hi;
}

double Octagon::Volume() const
{
    // Each corner cut from the square of side 2h is a right triangle with legs 2h - k, so the four
    // together take 2 * corner * corner. For h = 6, k = 9 and height 5, corner is 3 and the volume
    // (144 - 18) * 5 = 630.
    const double corner = 2 * h - k;
    return (4 * h * h - 2 * corner * corner) * (hi - lo);
}

vel::VelPolyhedron Octagon::Polyhedron() const
{
    // Eight distinct corners need h < k < 2h; at k = 2h they merge in pairs into a square.
    const double e = k - h;
    // Counter-clockwise seen from +z.
    const double ring[8][2] = {{c + h, c - e}, {c + h, c + e}, {c + e, c + h}, {c - e, c + h},
                               {c - h, c + e}, {c - h, c - e}, {c - e, c - h}, {c + e, c - h}};
    vel::VelPolyhedron p;
    p.resizeVertexes(16, false);
    for (unsigned i = 0; i < 8; ++i) {
        p.vertexes[i] = vel::Vector3(ring[i][0], ring[i][1], lo);
        p.vertexes[8 + i] = vel::Vector3(ring[i][0], ring[i][1], hi);
    }
    p.resizeFaces(10, false);
    unsigned bottom[8], top[8];
    for (unsigned i = 0; i < 8; ++i) {
        // The ring runs backwards here, so that the bottom face's normal points to -z, out of the
        // stone.
        bottom[i] = 7 - i;
        top[i] = 8 + i;
    }
    p.faces[0].copyFrom(bottom, 8);
    p.faces[1].copyFrom(top, 8);
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned j = (i + 1) % 8;
        const unsigned side[4] = {i, j, 8 + j, 8 + i};
        p.faces[2 + i].copyFrom(side, 4);
    }
    p.initEdges();
    p.calcPlanes();
    return p;
}

bool Box::Contains(double x, double y, double z) const
{
    const double v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        if (v[i] < lo[i] || v[i] >= hi[i])
            return false;
    return true;
}

bool Ball::Contains(double x, double y, double z) const
{
    const double dx = x - centre[0], dy = y - centre[1], dz = z - centre[2];
    return dx * dx + dy * dy + dz * dz <= radius * radius;
}

qvl::Ref<inclusionscan::CVoxelCube> Voxelise(int size, const std::function<bool(double, double, double)>& inside)
{
    const auto n = static_cast<std::size_t>(size);
    qvl::Ref<inclusionscan::CVoxelCube> cube(new inclusionscan::CVoxelCube(n, n, n));
    // The ripple keeps material within 176 to 184 and empty within 11 to 19. Voxel (1, 2, 3) gets
    // 176 + 14 % 9 = 181 or 11 + 11 % 9 = 13.
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                *cube->GetVoxelPtr(x, y, z) = inside(x + 0.5, y + 0.5, z + 0.5)
                                                  ? static_cast<std::uint8_t>(176 + (x + 2 * y + 3 * z) % 9)
                                                  : static_cast<std::uint8_t>(11 + (3 * x + y + 2 * z) % 9);
    return cube;
}

bool IsInside(const vel::VelPolyhedron& p, double px, double py, double pz)
{
    // A ray in a direction no axis-aligned or diagonal face of the fixtures holds.
    const double d[3] = {0.5773, 0.6412, 0.5055};
    int crossings = 0;
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const vel::Face& face = p.faces[f];
        // Fans the face out from its first corner, which needs a convex face; an octagon gives six
        // triangles.
        for (unsigned t = 1; t + 1 < face.count; ++t) {
            const vel::Vector3 &a = p.vertexes[face.index[0]], &b = p.vertexes[face.index[t]],
                               &c = p.vertexes[face.index[t + 1]];
            const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
            const double h[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
            const double det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
            // The ray is parallel to this triangle, and dividing by det would be meaningless.
            if (std::fabs(det) < 1e-12)
                continue;
            const double s[3] = {px - a.x, py - a.y, pz - a.z};
            const double u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / det;
            if (u < 0 || u > 1)
                continue;
            const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
            const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
            if (v < 0 || u + v > 1)
                continue;
            // Only hits ahead of the point count; those behind it would spoil the parity.
            if ((e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det > 0)
                ++crossings;
        }
    }
    return crossings % 2 == 1;
}

int CCancellingBar::QueryInterface(const char* id, void** out)
{
    using I = vk::IProgressBar;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

}  // namespace scanfixtures
