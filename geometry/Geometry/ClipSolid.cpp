/*
 * Cuts a closed solid by planes, keeping the negative side of each. ClipByPlanes copies the face
 * list into a Body of linked vertices, edges and faces, runs Cut on it once per plane, then merges
 * away faces of fewer than three edges and writes a face list again. An edge contains its own two
 * places in the loops of the faces beside it, so a loop must let go of a place before the edge is
 * deleted. RebuildAdjacency pairs edges by vertex number and so restores the neighbour entries
 * that FromClipSolid reads.
 */
#include "ClipSolid.h"

#include "KelpList.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Side;
struct Bone;

struct Vert : KelpItem {
    explicit Vert(const VECTOR& p) : position(p) {}
    VECTOR position;
    double value = 0;  // the plane's value at the vertex during a cut
};

// A place of an edge in one face loop; it belongs to its edge, not to the loop.
struct BonePtr : KelpItem {
    Bone* bone = nullptr;
    bool IsFirst() const;
    Vert* Start() const;
    Vert* End() const;
};

// A list of edge places that lets them go without deleting them.
struct PtrList : Kelp::List<BonePtr> {
    ~PtrList() override { UnlinkAll(); }
    // An only item has no neighbours, so it is told from an unlinked one by being first.
    bool Holds(const BonePtr* item) const { return item->prev != nullptr || item->next != nullptr || first == item; }
};

struct Side : PtrList {
    Side(const double p[4], int tag)
    {
        for (int i = 0; i < 4; ++i)
            plane[i] = p[i];
        key = tag;
    }
    VECTOR Normal() const { return VECTOR(plane[0], plane[1], plane[2]); }
    // Set by Cut when an edge of the face was shortened or removed; other faces need no closing.
    int touched = 0;
    double plane[4];
};

// An edge from a to b; the left face walks it from a to b, the right one back.
struct Bone : KelpItem {
    Bone(Vert* from, Vert* to, Side* l, Side* r) : a(from), b(to), left(l), right(r)
    {
        // The places point back at this object, so an edge must stay at the address where it was
        // made.
        ptr[0].bone = ptr[1].bone = this;
    }
    // Tells the two places apart by address, which also works when both lie in the same face.
    // Returns a reference so that callers can hand the edge to another face.
    Side*& SideOf(const BonePtr* p) { return p == &ptr[0] ? left : right; }
    BonePtr* Other(const BonePtr* p) { return p == &ptr[0] ? &ptr[1] : &ptr[0]; }
    Vert* a;
    Vert* b;
    Side* left;
    Side* right;
    BonePtr ptr[2];
};

bool BonePtr::IsFirst() const { return this == &bone->ptr[0]; }
Vert* BonePtr::Start() const { return IsFirst() ? bone->a : bone->b; }
Vert* BonePtr::End() const { return IsFirst() ? bone->b : bone->a; }

struct VertSort : KelpItem {
    VertSort(Vert* v, double k) : vert(v), sortKey(k) {}
    Vert* vert;
    double sortKey;
};

void SortVertSorts(KelpList& list)
{
    list.SortBy([](const KelpItem* a, const KelpItem* b) {
        return static_cast<const VertSort*>(a)->sortKey <= static_cast<const VertSort*>(b)->sortKey;
    });
}

// Moves a chain of edge places from source into the empty target, each one starting
// where the one before ends, until the loop closes. A chain that cannot close stays
// open where it stops.
void Relink(PtrList& source, PtrList& target)
{
    BonePtr* start = source.First();
    source.Unlink(start);
    target.PushBack(start);
    BonePtr* moved = start;
    while (moved->End() != start->Start()) {
        BonePtr* found = source.First();
        while (found != nullptr && found->Start() != moved->End())
            found = PtrList::Next(found);
        if (found == nullptr)
            return;
        source.Unlink(found);
        target.PushBack(found);
        moved = found;
    }
}

class Body {
public:
    bool FromClipSolid(const ClipSolid& solid);
    void Cut(const double plane[4], int tag);
    void RemoveDegenerateSides();
    void ToClipSolid(ClipSolid& out);

private:
    void CloseSide(Side* side, const VECTOR& cutNormal, PtrList& caps);
    void RemoveBone(Bone* bone);

    // Sides go first on destruction: they let their edge places go before the edges.
    Kelp::List<Vert> m_verts;
    Kelp::List<Bone> m_bones;
    Kelp::List<Side> m_sides;
};

// Fills local lists and moves them to the members only after the last check, so a failure leaves
// the body as it was.
bool Body::FromClipSolid(const ClipSolid& solid)
{
    const unsigned faceCount = static_cast<unsigned>(solid.faces.size());
    std::vector<Vert*> verts;
    std::vector<Side*> sides;
    // Declared so that on a failure the sides let their edge places go first.
    Kelp::List<Vert> vertList;
    Kelp::List<Bone> boneList;
    Kelp::List<Side> sideList;
    for (const VECTOR& p : solid.vertices) {
        verts.push_back(new Vert(p));
        vertList.PushBack(verts.back());
    }
    for (const ClipSolidFace& face : solid.faces) {
        sides.push_back(new Side(face.plane, face.tag));
        sideList.PushBack(sides.back());
    }
    for (unsigned i = 0; i < faceCount; ++i) {
        const ClipSolidFace& face = solid.faces[i];
        const unsigned n = face.cornerCount;
        if (face.links.size() < 3 * n + 1)
            return false;
        for (unsigned k = 0; k < n; ++k) {
            // A missing neighbour, -1, becomes a huge unsigned number here and fails the range
            // test like any other bad index.
            const auto j = static_cast<unsigned>(face.links[n + 1 + k]);
            const auto m = static_cast<unsigned>(face.links[2 * n + 1 + k]);
            if (j >= faceCount || m >= solid.faces[j].cornerCount)
                return false;
            // Both faces list the edge, but the one with the lower number makes it, or the lower
            // position where a face meets itself. Face 0 of the cube makes the edge from 0 to 1,
            // and face 1 skips it.
            if (i > j || (i == j && k >= m))
                continue;
            const auto a = static_cast<unsigned>(face.links[k]), b = static_cast<unsigned>(face.links[k + 1]);
            if (a >= verts.size() || b >= verts.size())
                return false;
            auto* bone = new Bone(verts[a], verts[b], sides[i], sides[j]);
            // The keys are loop positions. Lower faces add their edges to sides[j] out of order,
            // so the sort below needs the keys to restore the loop.
            bone->ptr[0].key = static_cast<int>(k);
            bone->ptr[1].key = static_cast<int>(m);
            sides[i]->PushBack(&bone->ptr[0]);
            sides[j]->PushBack(&bone->ptr[1]);
            boneList.PushBack(bone);
        }
    }
    vertList.SpliceTo(m_verts);
    boneList.SpliceTo(m_bones);
    for (Side* side : sides)
        side->Sort();
    sideList.SpliceTo(m_sides);
    return true;
}

// Frees both places before the delete, as they are part of the edge. A place already unlinked is
// passed over, which RemoveDegenerateSides relies on.
void Body::RemoveBone(Bone* bone)
{
    for (BonePtr& p : bone->ptr) {
        Side* side = bone->SideOf(&p);
        if (side != nullptr && side->Holds(&p))
            side->Unlink(&p);
    }
    m_bones.Unlink(bone);
    delete bone;
}

// Vertices with values above zero are cut away. Edges are shortened or removed first, then the
// vertices go, then touched faces close their gaps, and last the closing edges are joined into
// section faces. A face lying in the plane loses all its edges and gives way to a section face
// with the new tag.
void Body::Cut(const double plane[4], int tag)
{
    const double a = plane[0], b = plane[1], c = plane[2];
    if (m_verts.count == 0 || (a == 0 && b == 0 && c == 0))
        return;
    // Dividing by the largest component makes it exactly 1 or -1. The plane (0, 0, 2, -4) becomes
    // (0, 0, 1) with offset -2, so a vertex at z = 3 gets 1 and goes, and one at z = 1 gets -1 and
    // stays.
    int axis;
    if (std::fabs(b) > std::fabs(c))
        axis = std::fabs(b) > std::fabs(a) ? 1 : 0;
    else
        axis = std::fabs(c) > std::fabs(a) ? 2 : 0;
    const double scale = std::fabs(plane[axis]);
    const VECTOR normal(a / scale, b / scale, c / scale);
    const double offset = plane[3] / scale;
    for (Vert* v = m_verts.First(); v != nullptr; v = Kelp::List<Vert>::Next(v))
        v->value = (normal | v->position) + offset;
    for (Side* side = m_sides.First(); side != nullptr; side = Kelp::List<Side>::Next(side))
        side->touched = 0;

    // The crossing lies exactly on the plane: its dominant coordinate is solved from
    // the scaled equation.
    auto crossing = [&](const Vert* from, const Vert* to) {
        // The ends have opposite signs, so the divisor is not zero. With va = 1 and vb = -3 the
        // point is (to + 3 from) / 4, a quarter of the way along.
        const double va = from->value, vb = to->value;
        VECTOR p = (to->position * va - from->position * vb) / (va - vb);
        p[axis] = 0;
        p[axis] = -((normal | p) + offset) / normal[axis];
        return p;
    };
    auto differs = [](const VECTOR& p, const VECTOR& q) { return p.x != q.x || p.y != q.y || p.z != q.z; };
    Kelp::List<Vert> fresh;
    for (Bone* bone = m_bones.First(); bone != nullptr;) {
        Bone* next = Kelp::List<Bone>::Next(bone);
        const double va = bone->a->value, vb = bone->b->value;
        const bool crossesIn = va > 0 && vb < 0, crossesOut = va < 0 && vb > 0;
        // Marks the faces before the edge can be deleted. An edge with both ends on the plane is
        // removed too; CloseSide then makes a new one there that borders the section.
        if (crossesIn || crossesOut || (va > 0 && vb >= 0) || (va == 0 && vb >= 0)) {
            bone->left->touched = 1;
            if (bone->right != nullptr)
                bone->right->touched = 1;
        }
        if (crossesIn || crossesOut) {
            const VECTOR p = crossing(bone->a, bone->b);
            const Vert* kept = crossesIn ? bone->b : bone->a;
            // Rounding can put the crossing right on the kept end. The edge would then have no
            // length, so it is removed.
            if (differs(p, kept->position)) {
                auto* v = new Vert(p);
                fresh.PushBack(v);
                (crossesIn ? bone->a : bone->b) = v;
            } else {
                RemoveBone(bone);
            }
        } else if ((va > 0 && vb >= 0) || (va == 0 && vb >= 0)) {
            RemoveBone(bone);
        }
        bone = next;
    }
    // Without edges no solid is left, and with no vertices later cuts return at once.
    if (m_bones.count == 0) {
        m_sides.DeleteAll();
        m_verts.DeleteAll();
        fresh.DeleteAll();
        return;
    }
    // A vertex on the plane stays even when no edge uses it any more.
    for (Vert* v = m_verts.First(); v != nullptr;) {
        Vert* next = Kelp::List<Vert>::Next(v);
        if (v->value > 0) {
            m_verts.Unlink(v);
            delete v;
        }
        v = next;
    }
    fresh.SpliceTo(m_verts);

    PtrList caps;
    const VECTOR cutNormal(a, b, c);
    for (Side* side = m_sides.First(); side != nullptr;) {
        Side* next = Kelp::List<Side>::Next(side);
        if (side->touched) {
            side->cursor = side->last;
            if (side->count == 0) {
                m_sides.Unlink(side);
                delete side;
            } else {
                CloseSide(side, cutNormal, caps);
            }
        }
        side = next;
    }
    // Each closed chain of the new edges is one piece of the section.
    while (caps.count > 0) {
        // The plane's normal points away from the kept part, so it serves as the outward normal. A
        // closing edge runs from a to b in the cut face, so the section walks it from b to a and
        // goes on with the edge whose b is this one's a.
        auto* cap = new Side(plane, tag);
        m_sides.PushBack(cap);
        BonePtr* moved = caps.First();
        for (;;) {
            caps.Unlink(moved);
            cap->PushBack(moved);
            moved->bone->right = cap;
            BonePtr* found = caps.First();
            while (found != nullptr && found->bone->b != moved->bone->a)
                found = PtrList::Next(found);
            if (found == nullptr)
                break;
            moved = found;
        }
    }
}

// Mends a loop after its edges were cut. There is a gap where one edge ends at another vertex than
// the next one starts; closing edges fill the gaps, and the edges are relinked into one loop or
// several. The list must not be empty, as its last edge is read at once to test the joint between
// end and start.
void Body::CloseSide(Side* side, const VECTOR& cutNormal, PtrList& caps)
{
    // Where the loop leaves the kept part (q) and comes back (r), both keyed along
    // the line where the face meets the plane.
    const VECTOR along = side->Normal() & cutNormal;
    Kelp::List<VertSort> exits, entries;
    const BonePtr* previous = side->Last();
    for (BonePtr* item = side->First(); item != nullptr; item = PtrList::Next(item)) {
        Vert* q = previous->End();
        Vert* r = item->Start();
        if (q != r) {
            exits.PushBack(new VertSort(q, q->position | along));
            entries.PushBack(new VertSort(r, r->position | along));
        }
        previous = item;
    }
    if (exits.count == 0)
        return;
    PtrList loose;
    side->SpliceTo(loose);
    SortVertSorts(exits);
    SortVertSorts(entries);
    // Ends of equal rank along the line bound the same piece, whichever gap they came from. Gaps
    // from 0 to 4 and from 3 to 1 give exits 0, 3 and entries 1, 4, so the new edges run 0 to 1
    // and 3 to 4 and split the face.
    for (VertSort *e = exits.First(), *r = entries.First(); e != nullptr && r != nullptr;
         e = Kelp::List<VertSort>::Next(e), r = Kelp::List<VertSort>::Next(r)) {
        auto* bone = new Bone(e->vert, r->vert, side, nullptr);
        m_bones.PushBack(bone);
        loose.PushBack(&bone->ptr[0]);
        caps.PushBack(&bone->ptr[1]);
    }
    Relink(loose, *side);
    // The rest of the loose edges are further pieces of the face.
    while (loose.count > 0) {
        auto* piece = new Side(side->plane, side->key);
        Relink(loose, *piece);
        // These edges still name the old face. The entry is picked by place, so the face across
        // stays as it is.
        for (BonePtr* item = piece->First(); item != nullptr; item = PtrList::Next(item)) {
            Side*& named = item->bone->SideOf(item);
            if (named == side)
                named = piece;
        }
        // Pieces go in at the head of the list, behind the walk in Cut, which does not visit them
        // again.
        m_sides.cursor = m_sides.first;
        m_sides.InsertBefore(piece);
    }
}

// Runs once after all cuts. A face of two edges arises, for example, when a plane only touches an
// edge of the solid: both faces there get a closing edge, and the section between them has no
// area.
void Body::RemoveDegenerateSides()
{
    for (Side* side = m_sides.First(); side != nullptr;) {
        if (side->count > 2) {
            side = Kelp::List<Side>::Next(side);
            continue;
        }
        if (side->count == 2) {
            // A lens between two edges that join the same two vertices: the first
            // edge takes the second's place in the face across, and the second goes.
            BonePtr* kept = side->First();
            BonePtr* dropped = PtrList::Next(kept);
            side->UnlinkAll();
            Bone* gone = dropped->bone;
            BonePtr* across = gone->Other(dropped);
            Side* other = gone->SideOf(across);
            // If kept runs from p to q, dropped runs from q to p and across from p to q again, so
            // kept fits the place of across unturned.
            other->cursor = across;
            other->InsertBefore(kept);
            other->Unlink(across);
            kept->bone->SideOf(kept) = other;
            RemoveBone(gone);
        } else if (side->count == 1) {
            BonePtr* item = side->First();
            Bone* bone = item->bone;
            Side* neighbour = bone->SideOf(bone->Other(item));
            RemoveBone(bone);
            // The neighbour has lost an edge and may now be too small itself; at the end of the
            // list the walk still reaches it.
            m_sides.Unlink(neighbour);
            m_sides.PushBack(neighbour);
        }
        // Read only now, since the neighbour moved above may have been the next face.
        Side* next = Kelp::List<Side>::Next(side);
        m_sides.Unlink(side);
        delete side;
        side = next;
    }
}

void Body::ToClipSolid(ClipSolid& out)
{
    ClipSolid result;
    int index = 0;
    for (Vert* v = m_verts.First(); v != nullptr; v = Kelp::List<Vert>::Next(v)) {
        v->key = index++;
        result.vertices.push_back(v->position);
    }
    for (Side* side = m_sides.First(); side != nullptr; side = Kelp::List<Side>::Next(side)) {
        ClipSolidFace face;
        for (int i = 0; i < 4; ++i)
            face.plane[i] = side->plane[i];
        face.tag = side->key;
        std::vector<int> corners;
        for (BonePtr* item = side->First(); item != nullptr; item = PtrList::Next(item))
            corners.push_back(item->Start()->key);
        face.SetCorners(corners);
        result.faces.push_back(std::move(face));
    }
    result.RebuildAdjacency();
    out = std::move(result);
}

}  // namespace

// Four corners take 13 entries: 0 to 4 for the closed loop, 5 to 8 for the neighbour faces and 9
// to 12 for the positions there.
void ClipSolidFace::SetCorners(const std::vector<int>& corners)
{
    cornerCount = static_cast<unsigned>(corners.size());
    links.assign(3 * corners.size() + 1, -1);
    std::copy(corners.begin(), corners.end(), links.begin());
    if (!corners.empty())
        links[cornerCount] = corners[0];
}

// A corner's number is 4 for positive x, plus 2 for positive y, plus 1 for positive z, so corner 5
// is (h, -h, h). The offset -h puts the centre on the negative, inner side of each plane.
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
        face.SetCorners(f.loop);
        faces.push_back(std::move(face));
    }
    RebuildAdjacency();
}

// Needs only the corners in links and rebuilds the rest. Edges go into two lists by direction, and
// a merge pairs the two opposite runs of an edge. One without a partner keeps -1.
void ClipSolid::RebuildAdjacency()
{
    using Entry = Kelp::Item<int[4]>;  // a, b, face, position
    List4i forward, backward;
    for (size_t f = 0; f < faces.size(); ++f) {
        ClipSolidFace& face = faces[f];
        const unsigned n = face.cornerCount;
        face.links.resize(3 * n + 1, -1);
        face.links[n] = face.links[0];
        std::fill(face.links.begin() + n + 1, face.links.end(), -1);
        for (unsigned k = 0; k < n; ++k) {
            auto* item = new Entry;
            item->value[0] = face.links[k];
            item->value[1] = face.links[k + 1];
            item->value[2] = static_cast<int>(f);
            item->value[3] = static_cast<int>(k);
            (item->value[0] < item->value[1] ? forward : backward).PushBack(item);
        }
    }
    auto value = [](const KelpItem* item) { return static_cast<const Entry*>(item)->value; };
    forward.SortBy([&](const KelpItem* p, const KelpItem* q) {
        const int *x = value(p), *y = value(q);
        return x[0] < y[0] || (x[0] == y[0] && x[1] <= y[1]);
    });
    // Backward edges are compared with their ends swapped, so both lists are in order of lower,
    // then higher vertex number.
    backward.SortBy([&](const KelpItem* p, const KelpItem* q) {
        const int *x = value(p), *y = value(q);
        return x[1] < y[1] || (x[1] == y[1] && x[0] <= y[0]);
    });
    while (forward.count > 0 && backward.count > 0) {
        const int* p = value(forward.first);
        const int* q = value(backward.first);
        if (p[0] < q[1] || (p[0] == q[1] && p[1] < q[0])) {
            forward.cursor = forward.first;
            delete forward.TakeCurrent();
        } else if (p[0] > q[1] || (p[0] == q[1] && p[1] > q[0])) {
            backward.cursor = backward.first;
            delete backward.TakeCurrent();
        } else {
            auto link = [this](const int* from, const int* to) {
                ClipSolidFace& face = faces[from[2]];
                const unsigned n = face.cornerCount;
                // In the cube, 0 to 1 at position 0 of face 0 meets 1 to 0 at position 0 of face
                // 1, so face 0 gets links[5] = 1 and links[9] = 0.
                face.links[n + 1 + from[3]] = to[2];
                face.links[2 * n + 1 + from[3]] = to[3];
            };
            link(p, q);
            link(q, p);
            forward.cursor = forward.first;
            delete forward.TakeCurrent();
            backward.cursor = backward.first;
            delete backward.TakeCurrent();
        }
    }
}

// The body is a full copy and out is written last, which is why out may be this solid.
bool ClipSolid::ClipByPlanes(unsigned count, const double (*planes)[4], int tag, ClipSolid& out) const
{
    Body body;
    if (!body.FromClipSolid(*this))
        return false;
    for (unsigned i = 0; i < count; ++i)
        body.Cut(planes[i], tag);
    body.RemoveDegenerateSides();
    body.ToClipSolid(out);
    return true;
}
