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
        if (!work.Cut(planes[i], tag))
            return false;
    out = std::move(work);
    return true;
}

bool ClipSolid::Cut(const double plane[4], int tag)
{
    const VECTOR normal(plane[0], plane[1], plane[2]);
    if (vertices.empty() || (plane[0] == 0 && plane[1] == 0 && plane[2] == 0))
        return true;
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
        return true;
    if (!keeps) {
        vertices.clear();
        faces.clear();
        return true;
    }
    std::vector<VECTOR> points = vertices;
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
        crossings.emplace(key, static_cast<int>(points.size()) - 1);
        return static_cast<int>(points.size()) - 1;
    };
    // Each face keeps its part on the negative side; where its loop leaves that side
    // (an exit) and comes back (an entry), the face runs along the plane, and the
    // section runs the other way, from the entry to the exit.
    std::vector<ClipSolidFace> kept;
    std::map<int, int> sectionEdges;  // entry -> exit
    for (const ClipSolidFace& face : faces) {
        ClipSolidFace clipped = face;
        clipped.corners.clear();
        std::vector<std::pair<bool, int>> turns;  // (is exit, point)
        const int m = static_cast<int>(face.corners.size());
        for (int k = 0; k < m; ++k) {
            const int a = face.corners[k], b = face.corners[(k + 1) % m];
            if (value[a] <= 0)
                clipped.corners.push_back(a);
            const bool strict = (value[a] < 0 && value[b] > 0) || (value[a] > 0 && value[b] < 0);
            const int cut = strict ? crossing(a, b) : -1;
            if (cut >= 0)
                clipped.corners.push_back(cut);
            if (value[a] <= 0 && value[b] > 0)
                turns.emplace_back(true, value[a] < 0 ? cut : a);
            else if (value[a] > 0 && value[b] <= 0)
                turns.emplace_back(false, value[b] < 0 ? cut : b);
        }
        for (size_t t = 0; t < turns.size(); ++t) {
            const auto& exit = turns[t];
            const auto& entry = turns[(t + 1) % turns.size()];
            if (!exit.first || entry.first || exit.second == entry.second)
                continue;
            if (!sectionEdges.emplace(entry.second, exit.second).second)
                return false;
        }
        if (clipped.corners.size() >= 3)
            kept.push_back(std::move(clipped));
    }
    // The section edges close into one loop per piece of the section.
    while (!sectionEdges.empty()) {
        ClipSolidFace cap;
        std::copy(plane, plane + 4, cap.plane);
        cap.tag = tag;
        const int first = sectionEdges.begin()->first;
        int at = first;
        do {
            const auto next = sectionEdges.find(at);
            if (next == sectionEdges.end())
                return false;
            cap.corners.push_back(at);
            at = next->second;
            sectionEdges.erase(next);
        } while (at != first);
        if (cap.corners.size() >= 3)
            kept.push_back(std::move(cap));
    }
    std::vector<bool> used(points.size(), false);
    for (const ClipSolidFace& face : kept)
        for (int c : face.corners)
            used[c] = true;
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
    return true;
}
