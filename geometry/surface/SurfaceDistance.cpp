/*
 * Builds the search structures of a signed-distance object from a triangulated polyhedron. The
 * four build entry points end in build(), which either fits a cube to the vertices or keeps the
 * one from SetBox(), turns away vertices outside it, and makes edge and face records. Each record
 * is noted as (cell, record) pairs while it is made. The tree then reorders the records, so the
 * pairs, ray corners and edge faces are translated through its move tables before cells and blocks
 * are filled. hasGrid_ goes up last, and makeRays() finishes the ray bins later, from the corners
 * kept for it.
 */
#include "SurfaceDistance.h"

#include "PolyWrap.h"
#include "Polyhedron2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr double kNothingYet = 1e18;
static_assert(Surface_distance::kCellCount <= 65536, "a cell's number fits in 16 bits");

// x runs fastest, so neighbours along x, y and z are 1, 27 and 729 apart: cell (1, 2, 3) has
// number 1 + 54 + 2187 = 2242. Code that steps along an axis by a fixed stride relies on this
// order.
int cellIndex(int x, int y, int z)
{
    return x + Surface_distance::kCellsPerSide * (y + Surface_distance::kCellsPerSide * z);
}

int blockIndex(int x, int y, int z)
{
    return x + Surface_distance::kBlocksPerSide * (y + Surface_distance::kBlocksPerSide * z);
}

}  // namespace

Surface_distance::Surface_distance()
{
    // The two arrays have no initialisers of their own, so their pointers are made null here.
    std::memset(cells_, 0, sizeof cells_);
    std::memset(blocks_, 0, sizeof blocks_);
}

Surface_distance::~Surface_distance() { freeGrid(); }

// No references are counted: the result is a constant, and the first Release() destroys the object
// however often AddRef() was called.
int Surface_distance::AddRef() { return 1; }

// The object must have been made with new, and nothing may touch it after this call.
void Surface_distance::Release() { delete this; }

void Surface_distance::Reserved() {}

int Surface_distance::BuildFromPolyhedron(const POLYHEDRON2& poly)
{
    // The wrap can live on the stack because build() copies what it needs into its own records and
    // keeps no pointer to it.
    Poly_wrap wrap(poly);
    return build(&wrap, true);
}

int Surface_distance::BuildFromPolyhedronInBox(const POLYHEDRON2& poly)
{
    Poly_wrap wrap(poly);
    return build(&wrap, false);
}

// The caller keeps ownership of the wrap; build() neither stores nor releases it.
int Surface_distance::BuildFromWrap(IPolyhedronWrap* wrap) { return build(wrap, true); }

int Surface_distance::BuildFromWrapInBox(IPolyhedronWrap* wrap) { return build(wrap, false); }

void Surface_distance::SetBox(const double lower[3], const double upper[3])
{
    fitCube(Vec3::from(lower), Vec3::from(upper));
    // The cells of an earlier grid no longer match the cube.
    hasGrid_ = false;
}

// Gives the cube actually in use, not the box passed to SetBox(). A box from (0, 0, 0) to (10, 4,
// 2) comes back as a cube of side 10.001 with its lower corner at (-0.0005, -3.0005, -4.0005).
void Surface_distance::GetBox(double lower[3], double upper[3])
{
    for (int i = 0; i < 3; ++i) {
        lower[i] = minCorner_[i];
        upper[i] = maxCorner_[i];
    }
}

void Surface_distance::fitCube(const Vec3& lower, const Vec3& upper)
{
    const double extent = std::max({upper.x - lower.x, upper.y - lower.y, upper.z - lower.z});
    // The extra ten-thousandth keeps the outermost vertices off the cube's boundary. This matters
    // at the upper side, which build() treats as outside.
    side_ = 1.0001 * extent;
    for (int i = 0; i < 3; ++i) {
        minCorner_[i] = (lower[i] + upper[i]) / 2 - side_ / 2;
        maxCorner_[i] = minCorner_[i] + side_;
    }
    // One twenty-seventh of the side, so it must change together with kCellsPerSide.
    h_ = side_ * 0.037037037037037035;
    invH_ = 1.0 / h_;
    // Half the space diagonal of a cell, sqrt(3) / 2 times its side. No point of a cell lies
    // farther from its centre, which registerFace() uses to discard cells.
    cellHalfDiagonal_ = h_ * 0.8660254037844386;
}

bool Surface_distance::cubeUsable() const
{
    // The comparison is false for NaN as well as for an empty or inverted box. The test of invH_
    // catches a cell so small that its reciprocal overflows.
    return h_ > 0 && std::isfinite(invH_) && std::isfinite(side_) && std::isfinite(minCorner_.x) &&
           std::isfinite(minCorner_.y) && std::isfinite(minCorner_.z);
}

// Returns the object to the state without a grid but leaves the cube alone, since an in-box build
// still needs it. cells_ and blocks_ keep their old pointers until build() clears them, so they
// must not be followed while hasGrid_ is false.
void Surface_distance::freeGrid()
{
    hasGrid_ = false;
    delete[] faces_;
    delete[] edges_;
    faces_ = nullptr;
    edges_ = nullptr;
    faceCount_ = edgeCount_ = 0;
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<const FaceRecord*>().swap(facePointers_);
    std::vector<const EdgeRecord*>().swap(edgePointers_);
    std::vector<Vec3>().swap(edgeNormals_);
    tree_.clear();
    std::vector<std::uint32_t>().swap(faceCellStart_);
    std::vector<std::uint16_t>().swap(faceCells_);
    rays_.clear();
    std::vector<std::array<Vec3, 3>>().swap(rayCorners_);
    raysMade_ = false;
    rayWalks_ = 0;
}

// Only an unusable cube, a vertex outside it or a failed allocation of the records ends the build
// with an error code. An edge or face with bad indices or no proper shape is left out and the
// build goes on.
int Surface_distance::build(IPolyhedronWrap* wrap, bool fitToVertices)
{
    freeGrid();
    if (!wrap)
        return kSurfaceBuildVertexOutside;

    const std::uint32_t vertexCount = wrap->GetVerticesCount();
    if (fitToVertices) {
        Vec3 lower{kNothingYet, kNothingYet, kNothingYet}, upper{-kNothingYet, -kNothingYet, -kNothingYet};
        for (std::uint32_t i = 0; i < vertexCount; ++i) {
            const Vec3 v = Vec3::from(wrap->GetVertex(i));
            for (int k = 0; k < 3; ++k) {
                lower[k] = std::min(lower[k], v[k]);
                upper[k] = std::max(upper[k], v[k]);
            }
        }
        // Without vertices the start values survive, the extent is -2e18 and h_ comes out
        // negative, so cubeUsable() refuses the cube.
        fitCube(lower, upper);
    }
    // A fitted cube holds every finite vertex; the check also turns away vertices that
    // are not numbers, which no cell could hold.
    if (!cubeUsable())
        return kSurfaceBuildVertexOutside;
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const Vec3 v = Vec3::from(wrap->GetVertex(i));
        for (int k = 0; k < 3; ++k)
            if (!(minCorner_[k] <= v[k] && v[k] < maxCorner_[k]))
                return kSurfaceBuildVertexOutside;
    }

    const std::uint32_t faceCount = wrap->GetSidesCount();
    const std::uint32_t edgeCount = wrap->GetBonesCount();
    // The arrays are sized for every element of the wrap, while faceCount_ and edgeCount_ count
    // the records really kept. A count of zero still gives a non-null pointer, so it is not taken
    // for a lack of memory.
    faces_ = new (std::nothrow) FaceRecord[faceCount];
    edges_ = new (std::nothrow) EdgeRecord[edgeCount];
    if (!faces_ || !edges_) {
        freeGrid();
        return kSurfaceBuildNoMemory;
    }

    std::memset(cells_, 0, sizeof cells_);
    // The centres must be in place before the faces are registered, because registerFace()
    // measures the plane's distance from them.
    for (int z = 0; z < kCellsPerSide; ++z)
        for (int y = 0; y < kCellsPerSide; ++y)
            for (int x = 0; x < kCellsPerSide; ++x)
                cells_[cellIndex(x, y, z)].centre = minCorner_ + Vec3{(x + 0.5) * h_, (y + 0.5) * h_, (z + 0.5) * h_};

    // The faces on either side of each edge record, as the wrap numbers them.
    std::vector<std::array<std::uint32_t, 2>> edgeSides;
    edgeSides.reserve(edgeCount);
    edgeNormals_.reserve(edgeCount);
    Registrations edgeRegistrations;
    edgeRegistrations.reserve(2 * std::size_t(edgeCount));
    for (std::uint32_t i = 0; i < edgeCount; ++i) {
        std::int32_t bone[4];
        // The first two numbers are the edge's vertices, the last two the faces beside it.
        std::memcpy(bone, wrap->GetBone(i), sizeof bone);
        const std::int64_t f1 = bone[2], f2 = bone[3];
        if (f1 < 0 || f2 < 0 || f1 >= faceCount || f2 >= faceCount)
            continue;
        if (bone[0] < 0 || bone[1] < 0 || static_cast<std::uint32_t>(bone[0]) >= vertexCount ||
            static_cast<std::uint32_t>(bone[1]) >= vertexCount)
            continue;
        // Every edge between two faces is kept, flat or not. Near an edge whose faces meet
        // at almost no angle the perpendicular feet can miss both faces, by the angle or by
        // rounding on a diagonal shared by two triangles of one flat side; the edge is then
        // the only element that measures the right distance.
        const Vec3 n1 = Vec3::from(wrap->GetSidePlane(static_cast<std::uint32_t>(f1)));
        const Vec3 n2 = Vec3::from(wrap->GetSidePlane(static_cast<std::uint32_t>(f2)));
        // The record is written into the next free slot, but only the increment at the end of the
        // loop keeps it. An edge skipped further down is overwritten by the next one.
        EdgeRecord& e = edges_[edgeCount_];
        // Unit normals give both faces equal weight whatever the length of their plane vectors:
        // (2, 0, 0) and (0, 5, 0) add up to (1, 1, 0). A zero plane vector yields NaN, which the
        // next test replaces by a zero sum.
        Vec3 N = n1 * (1.0 / length(n1)) + n2 * (1.0 / length(n2));
        if (!std::isfinite(N.x) || !std::isfinite(N.y) || !std::isfinite(N.z))
            N = Vec3{0, 0, 0};
        e.A = Vec3::from(wrap->GetVertex(static_cast<std::uint32_t>(bone[0])));
        e.B = Vec3::from(wrap->GetVertex(static_cast<std::uint32_t>(bone[1])));
        const Vec3 D = e.B - e.A;
        if (!(length2(D) > 0))
            continue;  // a point, which the edges around it already cover
        e.invLength2 = 1.0 / length2(D);
        e.order = static_cast<std::uint32_t>(edgeCount_);
        edgeNormals_.push_back(N);
        registerEdge(e, static_cast<std::uint32_t>(edgeCount_), edgeRegistrations);
        // edgeSides and edgeNormals_ grow only for kept edges, so their entry i belongs to the
        // edge record made as number i.
        edgeSides.push_back({static_cast<std::uint32_t>(f1), static_cast<std::uint32_t>(f2)});
        ++edgeCount_;
    }

    // The largest coordinate of a point in the cube.
    double scale = side_;
    for (int k = 0; k < 3; ++k)
        scale = std::max({scale, std::fabs(minCorner_[k]), std::fabs(maxCorner_[k])});
    // Translates the wrap's face numbers into record numbers. Skipped faces keep kNoFace, and from
    // the first skipped one on the two numberings differ.
    std::vector<std::uint32_t> recordOfFace(faceCount, ElementTree::kNoFace);
    std::vector<ElementTree::Box> faceBoxes;
    std::vector<std::array<Vec3, 3>> corners;
    faceBoxes.reserve(faceCount);
    corners.reserve(faceCount);
    Registrations faceRegistrations;
    faceRegistrations.reserve(2 * std::size_t(faceCount));
    for (std::uint32_t i = 0; i < faceCount; ++i) {
        std::int32_t inds[3];
        std::memcpy(inds, wrap->GetSideInds(i), sizeof inds);
        bool valid = true;
        for (std::int32_t index : inds)
            valid = valid && index >= 0 && static_cast<std::uint32_t>(index) < vertexCount;
        if (!valid)
            continue;
        Vec3 v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = Vec3::from(wrap->GetVertex(static_cast<std::uint32_t>(inds[k])));
        double plane[4];
        std::memcpy(plane, wrap->GetSidePlane(i), sizeof plane);
        FaceRecord& f = faces_[faceCount_];
        if (!makeFaceRecord(plane, v[0], v[1], v[2], f))
            continue;
        f.order = static_cast<std::uint32_t>(faceCount_);
        registerFace(f, v, static_cast<std::uint32_t>(faceCount_), faceRegistrations);
        ElementTree::Box box;
        for (int k = 0; k < 3; ++k) {
            box.lower[k] = std::min({v[0][k], v[1][k], v[2][k]});
            box.upper[k] = std::max({v[0][k], v[1][k], v[2][k]});
        }
        faceBoxes.push_back(box);
        corners.push_back({v[0], v[1], v[2]});
        recordOfFace[i] = static_cast<std::uint32_t>(faceCount_);
        ++faceCount_;
    }

    // An edge goes into the tree with a face on either side of it.
    std::vector<std::uint32_t> edgeFace(edgeCount_);
    for (std::size_t i = 0; i < edgeCount_; ++i) {
        const std::uint32_t first = recordOfFace[edgeSides[i][0]];
        // The second face stands in when the first was skipped; if both were, the edge is passed
        // on with kNoFace.
        edgeFace[i] = first != ElementTree::kNoFace ? first : recordOfFace[edgeSides[i][1]];
    }
    // The tree's boxes must hold every point that rounding could make an element measure
    // nearer than it is; a billionth of the cube's scale lies far above that rounding.
    std::vector<std::uint32_t> faceMoves, edgeMoves;
    // From here on a record is found at moves[old number]. Registrations, corners and anything
    // else noted under the old numbers must go through faceMoves or edgeMoves.
    tree_.build(minCorner_, 1e-9 * scale, faces_, faceBoxes.data(), faceCount_, edges_, edgeFace.data(), edgeCount_,
                faceMoves, edgeMoves);
    // The cells list the elements where the tree has put them, in the polyhedron's order.
    sortIntoCells(edgeRegistrations, edges_, edgeMoves, edgePointers_, &Cell::edgeBegin, &Cell::edgeEnd);
    sortIntoCells(faceRegistrations, faces_, faceMoves, facePointers_, &Cell::faceBegin, &Cell::faceEnd);

    // The rays find the faces where the tree has put them, and ask which cells they lie in.
    // Their bins wait until the rays ask often enough (inside()): many polyhedra sign
    // nearly every distance by a face or an edge.
    scale_ = scale;
    rayCorners_.resize(faceCount_);
    for (std::size_t r = 0; r < faceCount_; ++r)
        rayCorners_[faceMoves[r]] = corners[r];
    // Counts go one place to the right, so that the running sum turns them into start positions:
    // faces in 2, 1 and 3 cells give 0, 2, 3, 6. The last entry closes the final face's range.
    faceCellStart_.assign(faceCount_ + 1, 0);
    for (const auto& r : faceRegistrations)
        ++faceCellStart_[faceMoves[r.second] + 1];
    for (std::size_t r = 0; r < faceCount_; ++r)
        faceCellStart_[r + 1] += faceCellStart_[r];
    faceCells_.resize(faceRegistrations.size());
    {
        std::vector<std::uint32_t> next(faceCellStart_.begin(), faceCellStart_.end() - 1);
        for (const auto& r : faceRegistrations)
            faceCells_[next[faceMoves[r.second]]++] = static_cast<std::uint16_t>(r.first);
    }

    std::memset(blocks_, 0, sizeof blocks_);
    for (int z = 0; z < kCellsPerSide; ++z)
        for (int y = 0; y < kCellsPerSide; ++y)
            for (int x = 0; x < kCellsPerSide; ++x)
                if (cells_[cellIndex(x, y, z)].faceBegin)
                    blocks_[blockIndex(x / 3, y / 3, z / 3)].hasFaces = true;
    // Each block covers three cells per axis: block 4 holds cells 12 to 14, and its centre lies
    // 13.5 cell sides from the lower corner.
    for (int bz = 0; bz < kBlocksPerSide; ++bz)
        for (int by = 0; by < kBlocksPerSide; ++by)
            for (int bx = 0; bx < kBlocksPerSide; ++bx) {
                Block& block = blocks_[blockIndex(bx, by, bz)];
                block.centre = minCorner_ + Vec3{(3 * bx + 1.5) * h_, (3 * by + 1.5) * h_, (3 * bz + 1.5) * h_};
                if (!block.hasFaces)
                    continue;
                for (int x = 3 * bx; x < 3 * bx + 3; ++x)
                    for (int y = 3 * by; y < 3 * by + 3; ++y)
                        for (int z = 3 * bz; z < 3 * bz + 3; ++z) {
                            Cell& cell = cells_[cellIndex(x, y, z)];
                            if (!cell.faceBegin)
                                continue;
                            // Cells are pushed at the front, so the list runs in the reverse of
                            // the loop order. The first one pushed takes the null head and thereby
                            // ends the list.
                            cell.next = block.head;
                            block.head = &cell;
                        }
            }
    // Set only after everything is filled; every earlier return leaves it false from freeGrid().
    hasGrid_ = true;
    return kSurfaceBuildOk;
}

// Runs at most once per build, because it gives up the corners it reads. It is const and changes
// only mutable members, so two threads must not reach it together on one object.
void Surface_distance::makeRays() const
{
    std::vector<ElementTree::Box> boxes(faceCount_);
    std::vector<std::uint8_t> bounded(faceCount_);
    for (std::size_t r = 0; r < faceCount_; ++r)
        bounded[r] = RayBins::faceBox(faces_[r], rayCorners_[r].data(), scale_, boxes[r]);
    rays_.build(minCorner_, side_, scale_, faces_, faceCount_, boxes, bounded);
    std::vector<std::array<Vec3, 3>>().swap(rayCorners_);
    raysMade_ = true;
}

// A counting sort: count per cell, sum up to start positions, then drop each pointer into its
// cell's slice. For the pairs (5, 0), (2, 0), (5, 1), cell 2 gets slice [0, 1) and cell 5 gets [1,
// 3). Pairs of one cell keep their order.
template <typename Record>
void Surface_distance::sortIntoCells(const Registrations& registrations, const Record* records,
                                     const std::vector<std::uint32_t>& moves, std::vector<const Record*>& pointers,
                                     const Record** Cell::*begin, const Record** Cell::*end)
{
    std::vector<std::uint32_t> start(kCellCount + 1, 0);
    for (const auto& r : registrations)
        ++start[r.first + 1];
    for (int c = 0; c < kCellCount; ++c)
        start[c + 1] += start[c];
    pointers.assign(registrations.size(), nullptr);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const auto& r : registrations)
        pointers[next[r.first]++] = &records[moves[r.second]];
    // An empty cell gets null pointers, which build() tests to find the cells with faces. The
    // others point into the vector's storage, so it must not be resized while the grid is in use.
    for (int c = 0; c < kCellCount; ++c) {
        if (start[c] == start[c + 1]) {
            cells_[c].*begin = cells_[c].*end = nullptr;
        } else {
            cells_[c].*begin = pointers.data() + start[c];
            cells_[c].*end = pointers.data() + start[c + 1];
        }
    }
}

// Besides the unit plane, stores two linear functions of a point q: a·q + a0 is 1 at v2 and 0 at
// v0 and v1, b·q + b0 is 1 at v1 and 0 at v0 and v2. Together they give the barycentric
// coordinates that rayHit() tests. On false, r may be partly written.
bool Surface_distance::makeFaceRecord(const double plane[4], const Vec3& v0, const Vec3& v1, const Vec3& v2,
                                      FaceRecord& r) const
{
    // The limits are squared lengths, so a side shorter than about 3.2e-8 rejects the face.
    if (length2(v0 - v1) < 1e-15 || length2(v0 - v2) < 1e-15 || length2(v1 - v2) < 1e-15)
        return false;
    const double normalLength = length(Vec3::from(plane));
    r.n = Vec3::from(plane) * (1.0 / normalLength);
    // The offset is divided by the same length as the normal, so n·p + d is a true signed
    // distance. A zero normal gives values that are not finite and is rejected next.
    r.d = plane[3] / normalLength;
    if (!std::isfinite(r.n.x) || !std::isfinite(r.n.y) || !std::isfinite(r.n.z) || !std::isfinite(r.d))
        return false;

    // A frame in which the plane is horizontal, V0 at the origin and V1 on the x axis.
    const double phi = std::atan2(r.n.y, r.n.x);
    const double theta = std::atan2(r.n.x * std::cos(phi) + r.n.y * std::sin(phi), r.n.z);
    const double cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(theta), st = std::sin(theta);
    // row0 and row1 are unit vectors at right angles to the normal and to each other; psi then
    // turns them within the plane until ex points from v0 to v1.
    const Vec3 row0{ct * cp, ct * sp, -st};
    const Vec3 row1{-sp, cp, 0};
    const Vec3 e1Local = v1 - v0;
    const double psi = std::atan2(dot(row1, e1Local), dot(row0, e1Local));
    const Vec3 ex = row0 * std::cos(psi) + row1 * std::sin(psi);
    const Vec3 ey = row1 * std::cos(psi) - row0 * std::sin(psi);

    const double x1 = dot(ex, v1 - v0);
    const double x2 = dot(ex, v2 - v0);
    const double y2 = dot(ey, v2 - v0);
    if (std::fabs(x1) < 1e-16 || std::fabs(y2) < 1e-16)
        return false;

    // With v1 at (2, 0) and v2 at (1, 4) in this frame, a is ey / 4 and b is ex / 2 - ey / 8. At
    // v2 that makes b 0.5 - 0.5 = 0, as it must be.
    r.a = ey * (1.0 / y2);
    r.a0 = -dot(ey, v0) / y2;
    r.b = ex * (1.0 / x1) - r.a * (x2 / x1);
    r.b0 = -dot(ex, v0) / x1 - r.a0 * (x2 / x1);
    return true;
}

int Surface_distance::buildCellCoordinate(double c, int axis) const
{
    // With the lower corner at 0 and cells of side 2, the coordinate 7.5 gives 3.75 and so cell 3.
    // The absolute value keeps a tiny negative difference in cell 0.
    const double t = std::fabs(c - minCorner_[axis]) * invH_;
    // Rounding may put a vertex just below the upper corner into cell 27.
    return t < kCellsPerSide - 1 ? static_cast<int>(t) : kCellsPerSide - 1;
}

Vec3 Surface_distance::cellLower(int x, int y, int z) const { return minCorner_ + Vec3{x * h_, y * h_, z * h_}; }

// The lower side belongs to the cell and the upper one does not, so a point on a common wall goes
// to the cell above it.
bool Surface_distance::cellContains(const Vec3& lower, const Vec3& p) const
{
    for (int k = 0; k < 3; ++k)
        if (!(lower[k] <= p[k] && p[k] < lower[k] + h_))
            return false;
    return true;
}

// Intersects the line with the six planes of the cell's walls and looks whether a crossing lies
// within the wall. The parameter t is not limited to the segment; the callers keep to the segment
// by trying only cells between its end points.
bool Surface_distance::lineCrossesCell(const Vec3& p, const Vec3& d, const Vec3& lower, const double threshold[3]) const
{
    for (int k = 0; k < 3; ++k) {
        // A line nearly parallel to this pair of walls is not divided by its tiny slope.
        if (!(std::fabs(d[k]) > threshold[k]))
            continue;
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (double plane : {lower[k], lower[k] + h_}) {
            const double t = (plane - p[k]) / d[k];
            const double ci = p[i] + t * d[i], cj = p[j] + t * d[j];
            if (lower[i] <= ci && ci < lower[i] + h_ && lower[j] <= cj && cj < lower[j] + h_)
                return true;
        }
    }
    return false;
}

// Tries the block of cells spanned by the two end points. The end points are tested separately
// because an edge lying wholly inside one cell need not cross a wall.
void Surface_distance::registerEdge(const EdgeRecord& e, std::uint32_t index, Registrations& out) const
{
    static const double kThreshold[3] = {1e-15, 1e-18, 1e-18};
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        const int a = buildCellCoordinate(e.A[k], k), b = buildCellCoordinate(e.B[k], k);
        lo[k] = std::min(a, b);
        hi[k] = std::max(a, b);
    }
    for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int x = lo[0]; x <= hi[0]; ++x) {
                const Vec3 lower = cellLower(x, y, z);
                if (cellContains(lower, e.A) || cellContains(lower, e.B) ||
                    lineCrossesCell(e.A, e.B - e.A, lower, kThreshold))
                    out.emplace_back(cellIndex(x, y, z), index);
            }
}

void Surface_distance::registerFace(const FaceRecord& f, const Vec3 v[3], std::uint32_t index, Registrations& out) const
{
    static const double kThreshold[3] = {1e-15, 1e-15, 1e-15};
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        const int c0 = buildCellCoordinate(v[0][k], k), c1 = buildCellCoordinate(v[1][k], k),
                  c2 = buildCellCoordinate(v[2][k], k);
        lo[k] = std::min({c0, c1, c2});
        hi[k] = std::max({c0, c1, c2});
    }
    for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int x = lo[0]; x <= hi[0]; ++x) {
                const int c = cellIndex(x, y, z);
                // A plane farther from the centre than the half diagonal cannot reach the cell,
                // which spares the costlier tests for most cells around a slanted face.
                if (std::fabs(dot(f.n, cells_[c].centre) + f.d) > cellHalfDiagonal_)
                    continue;
                const Vec3 lower = cellLower(x, y, z);
                bool touches = cellContains(lower, v[0]) || cellContains(lower, v[1]) || cellContains(lower, v[2]) ||
                               lineCrossesCell(v[0], v[1] - v[0], lower, kThreshold) ||
                               lineCrossesCell(v[0], v[2] - v[0], lower, kThreshold) ||
                               lineCrossesCell(v[1], v[2] - v[1], lower, kThreshold);
                // Otherwise one of the cell's twelve edges must pierce the triangle.
                for (int axis = 0; axis < 3 && !touches; ++axis) {
                    // The change of the signed plane distance from one end of the cell edge to the
                    // other. If it is 2 and the distance at p0 is -0.5, the edge meets the plane
                    // at t = 0.25. Zero means the edge runs parallel to the plane.
                    const double along = f.n[axis] * h_;
                    if (along == 0)
                        continue;
                    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
                    // The two bits of corner choose one of the four cell edges that run along this
                    // axis.
                    for (int corner = 0; corner < 4 && !touches; ++corner) {
                        Vec3 p0 = lower;
                        p0[i] += (corner & 1) ? h_ : 0;
                        p0[j] += (corner & 2) ? h_ : 0;
                        const double t = -(dot(f.n, p0) + f.d) / along;
                        if (t < 0 || t > 1)
                            continue;
                        Vec3 hit = p0;
                        hit[axis] += t * h_;
                        touches = inTriangle(f, hit);
                    }
                }
                if (touches)
                    out.emplace_back(c, index);
            }
}
