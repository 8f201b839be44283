/*
 * Manages the memory of a solid record: deep copies, replacement and growth of its arrays, their
 * release, and the measuring of face loops. ClosedLength does that measuring for the consistency
 * test, copying and the face centre, so these agree on which loops count. CopyTo fills arrays
 * without releasing what the target held, which is why CopyInto clears first and Assign works
 * through an empty temporary. Clear frees with delete[], so arrays and loops given to a record
 * must come from new[].
 */
#include "Polyhedron.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

std::uint16_t* NewFaceLoop(const std::uint16_t* entries, int count)
{
    auto* loop = new std::uint16_t[count];
    std::copy(entries, entries + count, loop);
    return loop;
}

POLYHEDRON::POLYHEDRON()
    : flags(1), vertices(nullptr), edges(nullptr), faces(nullptr), vertexCount(0), edgeCount(0), faceCount(0)
{
}

POLYHEDRON::POLYHEDRON(const POLYHEDRON* source) : POLYHEDRON()
{
    // One bad loop refuses the whole source here, whereas the copy constructor below drops only
    // that loop.
    if (source != nullptr && source->IsConsistent())
        source->CopyTo(*this);
}

POLYHEDRON::POLYHEDRON(const POLYHEDRON& source) : POLYHEDRON() { source.CopyTo(*this); }

POLYHEDRON::~POLYHEDRON() { Clear(); }

bool POLYHEDRON::IsConsistent() const
{
    // Each comparison catches both mismatches: a null pointer with count 3 fails, and so does an
    // array with count 0.
    if ((vertices == nullptr) != (vertexCount == 0) || (faces == nullptr) != (faceCount == 0) ||
        (edges == nullptr) != (edgeCount == 0))
        return false;
    for (int f = 0; f < faceCount; ++f)
        if (faces[f].loop != nullptr && !LoopClosesOnVertices(faces[f].loop))
            return false;
    return true;
}

int POLYHEDRON::ClosedLength(const std::uint16_t* loop) const
{
    // A loop carries no length of its own: only its closing entry ends it, so a loop
    // that never closes can be found out only by reading past its end. The reading
    // stops at the first entry that names no vertex of this record, and after
    // vertexCount + 1 entries, as many as a loop of distinct corners can have.
    if (loop == nullptr || loop[0] >= vertexCount)
        return -1;
    // With 4 vertices, the loop 2 0 3 2 closes at i = 3 and gives 4. The loop 0 1 2 3 0 closes at
    // i = 4, the last index tried, and gives 5.
    for (int i = 1; i <= vertexCount; ++i) {
        if (loop[i] >= vertexCount)
            return -1;
        if (loop[i] == loop[0])
            return i + 1;
    }
    return -1;
}

bool POLYHEDRON::LoopClosesOnVertices(const std::uint16_t* loop) const { return ClosedLength(loop) > 0; }

int POLYHEDRON::LoopLength(int face) const { return std::max(0, ClosedLength(faces[face].loop)); }

bool POLYHEDRON::CopyTo(POLYHEDRON& target) const
{
    try {
        target.flags = flags;
        if (vertices != nullptr && vertexCount != 0) {
            target.vertices = new VECTOR[vertexCount];
            std::copy(vertices, vertices + vertexCount, target.vertices);
            target.vertexCount = vertexCount;
        }
        if (faces != nullptr && faceCount != 0) {
            target.faces = new POLY_FACE[faceCount];
            // new leaves the loop pointers unset. They must be null before anything below can
            // throw, because Clear in the handler deletes every one of them.
            for (int f = 0; f < faceCount; ++f)
                target.faces[f].loop = nullptr;
            // Set before the loops are allocated, so that if the third allocation throws, Clear
            // still walks all faces and frees the two loops already made.
            target.faceCount = faceCount;
            for (int f = 0; f < faceCount; ++f) {
                // A loop that does not close on this record's vertices has no
                // length to copy: the face's copy has no loop.
                const int length = ClosedLength(faces[f].loop);
                if (length > 0)
                    target.faces[f].loop = NewFaceLoop(faces[f].loop, length);
                target.faces[f].plane = faces[f].plane;
            }
        }
        if (edgeCount != 0 && edges != nullptr) {
            target.edges = new POLY_EDGE[edgeCount];
            std::copy(edges, edges + edgeCount, target.edges);
            target.edgeCount = edgeCount;
        }
        return true;
    } catch (const std::bad_alloc&) {
        target.Clear();
        return false;
    }
}

void POLYHEDRON::CopyInto(POLYHEDRON& target) const
{
    // The target must be another record, since clearing comes before reading.
    target.Clear();
    CopyTo(target);
}

void POLYHEDRON::Assign(const POLYHEDRON& source)
{
    // The copy is complete before this record changes, so assigning a record to itself works.
    // After the swaps the temporary holds the old arrays and its destructor frees them.
    POLYHEDRON copy;
    source.CopyTo(copy);
    std::swap(flags, copy.flags);
    std::swap(vertices, copy.vertices);
    std::swap(edges, copy.edges);
    std::swap(faces, copy.faces);
    std::swap(vertexCount, copy.vertexCount);
    std::swap(edgeCount, copy.edgeCount);
    std::swap(faceCount, copy.faceCount);
}

// Allocates nothing: each target loop needs room for LoopLength entries, the closing one included.
// An array that is empty here leaves the target's array and count as they were.
void POLYHEDRON::CopyContentsTo(POLYHEDRON& target) const
{
    target.flags = flags;
    if (vertices != nullptr && vertexCount != 0) {
        std::copy(vertices, vertices + vertexCount, target.vertices);
        target.vertexCount = vertexCount;
    }
    if (faces != nullptr && faceCount != 0) {
        target.faceCount = faceCount;
        for (int f = 0; f < faceCount; ++f) {
            if (faces[f].loop == nullptr)
                target.faces[f].loop = nullptr;
            else
                std::copy(faces[f].loop, faces[f].loop + LoopLength(f), target.faces[f].loop);
            target.faces[f].plane = faces[f].plane;
        }
    }
    if (edgeCount != 0 && edges != nullptr) {
        std::copy(edges, edges + edgeCount, target.edges);
        target.edgeCount = edgeCount;
    }
}

// Faces and edges stay as they are, so their indices must suit the new points. The count is stored
// in 16 bits, so at most kMaxCount points fit.
void POLYHEDRON::SetVertices(const std::vector<VECTOR>& points)
{
    if (vertexCount != 0) {
        delete[] vertices;
        vertices = nullptr;
        vertexCount = 0;
    }
    if (!points.empty()) {
        vertices = new VECTOR[points.size()];
        std::copy(points.begin(), points.end(), vertices);
        vertexCount = static_cast<std::uint16_t>(points.size());
    }
}

void POLYHEDRON::AddFace(const std::vector<int>& indices, const PLANE* plane)
{
    if (indices.empty())
        return;
    std::vector<std::uint16_t> loop(indices.begin(), indices.end());
    // Indices 0 1 2 are stored as 0 1 2 0, while 0 1 2 0 is stored unchanged.
    if (indices.back() != indices.front())
        loop.push_back(loop.front());
    auto* grown = new POLY_FACE[faceCount + 1];
    // Copies the loop pointers, not the loops, so ownership moves to the grown array and only the
    // old array itself is deleted below.
    std::copy(faces, faces + faceCount, grown);
    grown[faceCount].loop = NewFaceLoop(loop.data(), static_cast<int>(loop.size()));
    if (plane != nullptr)
        grown[faceCount].plane = *plane;
    delete[] faces;
    faces = grown;
    ++faceCount;
}

void POLYHEDRON::SetFaces(POLY_FACE* newFaces, int count)
{
    if (faces != nullptr) {
        // The old loops are freed here, so the new faces must not reuse any of them.
        for (int f = 0; f < faceCount; ++f)
            delete[] faces[f].loop;
        delete[] faces;
    }
    faces = newFaces;
    faceCount = static_cast<std::uint16_t>(count);
}

void POLYHEDRON::SetFacePlane(int face, const PLANE& plane) { faces[face].plane = plane; }

VECTOR POLYHEDRON::GetFaceCenter(const POLY_FACE& face) const
{
    // A loop that does not close on this record's vertices counts as none.
    const int length = ClosedLength(face.loop);
    if (length < 0)
        return VECTOR(0, 0, 0);
    VECTOR sum(0, 0, 0);
    // Stops before the closing entry: 0 1 2 0 has length 4, so three corners are summed and
    // divided by 3. A closed loop has at least 2 entries, which keeps the divisor above zero.
    for (int n = 0; n + 1 < length; ++n)
        sum += vertices[face.loop[n]];
    return sum / (length - 1);
}

// Leaves flags alone. Pointers and counts are reset together, so a second call, such as the
// destructor's, frees nothing twice.
void POLYHEDRON::Clear()
{
    if (faces != nullptr) {
        for (int f = 0; f < faceCount; ++f) {
            delete[] faces[f].loop;
            faces[f].loop = nullptr;
        }
        delete[] faces;
        faces = nullptr;
    }
    faceCount = 0;
    delete[] vertices;
    vertices = nullptr;
    vertexCount = 0;
    delete[] edges;
    edges = nullptr;
    edgeCount = 0;
}

bool POLYHEDRON::GetBoundingBox(VECTOR& min, VECTOR& max) const
{
    if (IsEmpty() || vertexCount == 0)
        return false;
    // Starting from a real vertex needs no artificial limits. Vertices that no face uses count
    // too, and on a false return min and max stay untouched.
    min = max = vertices[0];
    for (int i = 1; i < vertexCount; ++i)
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], vertices[i][k]);
            max[k] = std::max(max[k], vertices[i][k]);
        }
    return true;
}
