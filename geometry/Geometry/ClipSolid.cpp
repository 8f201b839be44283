#include "ClipSolid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

void ClipSolid::MakeCube(double h)
{
    vertices = {{-h, -h, -h}, {-h, -h, h}, {-h, h, -h}, {-h, h, h}, {h, -h, -h}, {h, -h, h}, {h, h, -h}, {h, h, h}};
    faces.clear();
    const struct {
        std::vector<int> loop;
        double plane[4];
    } cube[] = {{{0, 1, 3, 2}, {-1, 0, 0, -h}}, {{1, 0, 4, 5}, {0, -1, 0, -h}}, {{4, 0, 2, 6}, {0, 0, -1, -h}},
                {{4, 6, 7, 5}, {1, 0, 0, -h}},  {{6, 2, 3, 7}, {0, 1, 0, -h}},  {{1, 5, 7, 3}, {0, 0, 1, -h}}};
    for (const auto& f : cube) {
        ClipSolidFace face;
        std::copy(f.plane, f.plane + 4, face.plane);
        face.corners = f.loop;
        faces.push_back(face);
    }
}

bool ClipSolid::ClipByPlanes(int count, const double (*planes)[4], int tag, ClipSolid& out) const
{
    const int n = static_cast<int>(vertices.size());
    for (const ClipSolidFace& face : faces)
        for (int c : face.corners)
            if (c < 0 || c >= n)
                return false;
    ClipSolid work = *this;
    for (int i = 0; i < count; ++i)
        work.Cut(planes[i], tag);
    out = std::move(work);
    return true;
}

void ClipSolid::Cut(const double plane[4], int tag)
{
    const VECTOR normal(plane[0], plane[1], plane[2]);
    if (vertices.empty() || (plane[0] == 0 && plane[1] == 0 && plane[2] == 0))
        return;
    // Values scaled by the dominant coefficient, as the plane's own equation
    // pins the crossing points on it.
    const double scale = std::max({std::fabs(plane[0]), std::fabs(plane[1]), std::fabs(plane[2])});
    std::vector<double> value(vertices.size());
    bool removes = false, keeps = false;
    for (size_t i = 0; i < vertices.size(); ++i) {
        value[i] = ((normal | vertices[i]) + plane[3]) / scale;
        removes |= value[i] > 0;
        keeps |= value[i] < 0;
    }
    if (!removes)
        return;
    if (!keeps) {
        vertices.clear();
        faces.clear();
        return;
    }
    std::vector<VECTOR> points = vertices;
    std::vector<bool> onPlane(points.size(), false);
    for (size_t i = 0; i < points.size(); ++i)
        onPlane[i] = value[i] == 0;
    std::map<std::pair<int, int>, int> crossings;
    auto crossing = [&](int a, int b) {
        const auto key = std::minmax(a, b);
        const auto found = crossings.find(key);
        if (found != crossings.end())
            return found->second;
        const double va = value[a], vb = value[b];
        VECTOR p = (vertices[b] * va - vertices[a] * vb) / (va - vb);
        // Put the point exactly on the plane along its dominant axis.
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(plane[k]) > std::fabs(plane[axis]))
                axis = k;
        p[axis] = 0;
        p[axis] = -((normal | p) + plane[3]) / plane[axis];
        points.push_back(p);
        onPlane.push_back(true);
        crossings.emplace(key, static_cast<int>(points.size()) - 1);
        return static_cast<int>(points.size()) - 1;
    };
    std::vector<ClipSolidFace> kept;
    for (const ClipSolidFace& face : faces) {
        ClipSolidFace clipped = face;
        clipped.corners.clear();
        const int m = static_cast<int>(face.corners.size());
        for (int k = 0; k < m; ++k) {
            const int a = face.corners[k], b = face.corners[(k + 1) % m];
            if (value[a] <= 0)
                clipped.corners.push_back(a);
            if ((value[a] < 0 && value[b] > 0) || (value[a] > 0 && value[b] < 0))
                clipped.corners.push_back(crossing(a, b));
        }
        if (clipped.corners.size() >= 3)
            kept.push_back(std::move(clipped));
    }
    // The section: every used point on the plane, counter-clockwise about the normal.
    std::vector<int> section;
    std::vector<bool> used(points.size(), false);
    for (const ClipSolidFace& face : kept)
        for (int c : face.corners)
            used[c] = true;
    for (size_t i = 0; i < points.size(); ++i)
        if (used[i] && onPlane[i])
            section.push_back(static_cast<int>(i));
    if (section.size() >= 3) {
        VECTOR centre(0, 0, 0);
        for (int i : section)
            centre += points[i];
        centre = centre / static_cast<double>(section.size());
        VECTOR u, v;
        supplement_reper(normal / normal.abs(), u, v);
        std::sort(section.begin(), section.end(), [&](int a, int b) {
            const VECTOR pa = points[a] - centre, pb = points[b] - centre;
            return std::atan2(pa | v, pa | u) < std::atan2(pb | v, pb | u);
        });
        ClipSolidFace cap;
        std::copy(plane, plane + 4, cap.plane);
        cap.corners = section;
        cap.tag = tag;
        kept.push_back(std::move(cap));
    }
    // Drop the points no face uses any more.
    std::vector<int> index(points.size(), -1);
    vertices.clear();
    for (size_t i = 0; i < points.size(); ++i)
        if (used[i]) {
            index[i] = static_cast<int>(vertices.size());
            vertices.push_back(points[i]);
        }
    for (ClipSolidFace& face : kept)
        for (int& c : face.corners)
            c = index[c];
    faces = std::move(kept);
}
