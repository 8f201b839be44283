// Indexed faces into the linked solid.
#include "FacetMath/solids/VertList.h"

#include "SolidLinks.h"
#include "SolidLoops.h"

#include <algorithm>
#include <list>
#include <unordered_map>
#include <vector>

using namespace solidlinks;

namespace {

using Step = solidloops::Pair<unsigned>;

// The steps a -> b (a != b) of one loop into steps (v is scratch space); a step whose
// reverse is already there cancels it, so slits and faces folded onto themselves leave
// nothing.
void collectSteps(const unsigned* loop, unsigned n, unsigned nVertexes, std::vector<unsigned>& v,
                  std::vector<Step>& steps)
{
    // Both vectors keep their room from face to face, so only their contents are dropped here.
    v.clear();
    steps.clear();
    // An index out of range is skipped and its two neighbours become adjacent: with 4 vertexes,
    // the loop 0 1 9 2 is read as 0 1 2.
    for (unsigned k = 0; k < n; ++k)
        if (loop[k] < nVertexes)
            v.push_back(loop[k]);
    std::unordered_map<std::uint64_t, std::size_t> where;
    auto key = [](unsigned a, unsigned b) { return (std::uint64_t(a) << 32) | b; };
    // The modulo closes the loop with a step from the last vertex to the first. A lone vertex
    // gives only a step onto itself, which is skipped.
    for (std::size_t k = 0; k < v.size(); ++k) {
        const unsigned a = v[k], b = v[(k + 1) % v.size()];
        if (a == b)
            continue;
        // Small loops are searched directly; long ones through a table.
        if (v.size() <= 32) {
            auto back = std::find(steps.begin(), steps.end(), Step(b, a));
            if (back != steps.end()) {
                // Cancelled steps stay in place until the end, because the table holds positions
                // in steps. With equal ends, such an entry can't match a later search, which is
                // for two different vertexes. For example, 0 1 2 3 2 gives 0-1, 1-2 and 2-3; then
                // 3-2 cancels 2-3, and 2-0 closes the triangle 0 1 2.
                back->first = back->second;  // marked as cancelled
                continue;
            }
        } else {
            auto back = where.find(key(b, a));
            if (back != where.end()) {
                steps[back->second].first = steps[back->second].second;
                where.erase(back);
                continue;
            }
            where[key(a, b)] = steps.size();
        }
        steps.emplace_back(a, b);
    }
    steps.erase(std::remove_if(steps.begin(), steps.end(), [](const Step& s) { return s.first == s.second; }),
                steps.end());
}

// Steps that already run around one loop through distinct vertexes, the usual face:
// chaining them would give the same loop.
bool isSimpleLoop(const std::vector<Step>& steps)
{
    // The check for repeated vertexes below is quadratic, so longer loops go straight to the
    // general splitting.
    if (steps.size() < 2 || steps.size() > 64)
        return false;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].second != steps[(k + 1) % steps.size()].first)
            return false;
        // A start met twice means that the loop touches itself at a vertex and has to be split
        // there.
        for (std::size_t j = 0; j < k; ++j)
            if (steps[j].first == steps[k].first)
                return false;
    }
    return true;
}

// The solid of the faces faceAt(f) gives for f below nFaces: loop, its length and plane.
template <class FaceAt>
void build(const vel::Vector3* vertexes, unsigned nVertexes, unsigned nFaces, FaceAt faceAt, VertList& solid)
{
    solid.clear();
    std::vector<Vert*> vert(nVertexes);
    for (unsigned i = 0; i < nVertexes; ++i) {
        vert[i] = new Vert(vertexes[i]);
        solid.verts.append(vert[i]);
    }
    // The bones that wait at their first vertex for the face running back, each vertex's
    // in the order they came, in lists through one array.
    constexpr unsigned cNone = 0xFFFFFFFFu;
    // An entry is unlinked when its bone finds a second side, but it stays in the array, so the
    // indices of the others remain valid.
    struct Waiting {
        Bone* bone;
        unsigned next;
    };
    std::vector<Waiting> waiting;
    std::vector<unsigned> head(nVertexes, cNone), tail(nVertexes, cNone);
    std::vector<unsigned> scratch;
    std::vector<Step> steps;
    std::vector<std::vector<Step>> loops;
    // Adds one side. When a face splits into several loops, each becomes a side of its own with
    // the same plane and id.
    auto addLoop = [&](const std::vector<Step>& loop, unsigned f, const vel::Plane3& plane) {
        Side* s = new Side();
        s->plane = plane;
        s->id = f;
        solid.sides.append(s);
        for (const Step& st : loop) {
            // A bone waits at its first vertex, so the partner of step a -> b is found in b's
            // list, as a bone ending at a. If one face ran 1 -> 2, the step 2 -> 1 of another
            // looks in the list of 1 and finds that bone. A second step 1 -> 2 finds no partner
            // and makes another bone.
            unsigned* link = &head[st.second];
            unsigned last = cNone;
            while (*link != cNone && waiting[*link].bone->b != vert[st.first]) {
                last = *link;
                link = &waiting[*link].next;
            }
            if (*link != cNone) {
                Bone* e = waiting[*link].bone;
                // Taking out the last entry moves the tail back to the one before it, or to cNone
                // if the list is now empty; otherwise the next bone would be hung on an unlinked
                // entry.
                if (tail[st.second] == *link)
                    tail[st.second] = last;
                *link = waiting[*link].next;
                e->side2 = s;
                s->append(&e->incidence2);
                solid.bones.append(e);
            } else {
                Bone* e = new Bone();
                e->a = vert[st.first];
                e->b = vert[st.second];
                e->side1 = s;
                s->append(&e->incidence1);
                // The push below may move the array, and link may point into it, so link is not
                // used from here on.
                const unsigned k = unsigned(waiting.size());
                waiting.push_back(Waiting{e, cNone});
                (tail[st.first] == cNone ? head[st.first] : waiting[tail[st.first]].next) = k;
                tail[st.first] = k;
            }
        }
        s->current = s->first;
    };
    for (unsigned f = 0; f < nFaces; ++f) {
        const unsigned* index;
        unsigned count;
        const vel::Plane3* plane;
        faceAt(f, index, count, plane);
        if (count == 0 || !index)
            continue;
        collectSteps(index, count, nVertexes, scratch, steps);
        if (isSimpleLoop(steps)) {
            addLoop(steps, f, *plane);
            continue;
        }
        loops.clear();
        std::list<solidloops::Chain<unsigned>> chains;
        solidloops::splitIntoLoops(chains, loops, steps);
        for (const auto& loop : loops)
            addLoop(loop, f, *plane);
    }
    // What still waits has one side only. Paired bones were unlinked above, so no bone enters the
    // solid's list twice.
    for (unsigned v = 0; v < nVertexes; ++v)
        for (unsigned k = head[v]; k != cNone; k = waiting[k].next)
            solid.bones.append(waiting[k].bone);

    // Sides lying back to back over all their edges cancel.
    bool doubled = false;
    for (SL::KelpItem* i = solid.sides.first; i; i = i->next) {
        Side* s = static_cast<Side*>(i);
        // This side was emptied as the partner of an earlier one.
        if (!s->first)
            continue;
        Side* t = static_cast<BonePtr*>(s->first)->across();
        if (!t || t == s || t->count != s->count)
            continue;
        // With equal counts, having t across every edge of s means that t has no other neighbours
        // either.
        bool allAcross = true;
        for (const SL::KelpItem* j = s->first; j && allAcross; j = j->next)
            allAcross = static_cast<const BonePtr*>(j)->across() == t;
        if (!allAcross)
            continue;
        // The incidences are copied before init() empties both lists. Each bone here joins s to t,
        // so going round s alone deletes each one once.
        std::vector<BonePtr*> loop = incidences(s);
        t->init();
        s->init();
        for (BonePtr* q : loop) {
            takeOut(solid.bones, q->bone);
            delete q->bone;
        }
        doubled = true;
    }
    // The emptied sides are still listed, and this pass erases them. It also dissolves sides of
    // one or two edges and some flat triangles elsewhere in the solid, which otherwise stay as
    // built.
    if (doubled)
        solid.removeDegenerateSides();
}

}  // namespace

void buildSolid(const vel::VelPolyhedron& p, VertList& solid)
{
    build(
        p.vertexes, p.nVertexes, p.nFaces,
        [&](unsigned f, const unsigned*& index, unsigned& count, const vel::Plane3*& plane) {
            index = p.faces[f].index;
            count = p.faces[f].count;
            plane = &p.faces[f].plane;
        },
        solid);
}

// planes needs an entry for every loop, even an empty one, since its address is taken before the
// loop is skipped. The ids of the sides are positions in loops.
void buildSolid(const std::vector<vel::Vector3>& vertexes, const std::vector<std::vector<unsigned>>& loops,
                const std::vector<vel::Plane3>& planes, VertList& solid)
{
    build(
        vertexes.data(), unsigned(vertexes.size()), unsigned(loops.size()),
        [&](unsigned f, const unsigned*& index, unsigned& count, const vel::Plane3*& plane) {
            index = loops[f].empty() ? nullptr : loops[f].data();
            count = unsigned(loops[f].size());
            plane = &planes[f];
        },
        solid);
}

void buildSolid(const vel::POLYHEDRON& p, VertList& solid)
{
    vel::VelPolyhedron indexed;
    p.toVelPolyhedron(indexed);
    buildSolid(indexed, solid);
}

// The caller owns the record, which is never null: a solid with too many vertexes, edges or sides
// gives a default-constructed one.
vel::POLYHEDRON* makePOLYHEDRON(VertList& solid)
{
    if (unsigned(solid.verts.count) > vel::POLYHEDRON::cMaxCount ||
        unsigned(solid.bones.count) > vel::POLYHEDRON::cMaxCount ||
        unsigned(solid.sides.count) > vel::POLYHEDRON::cMaxCount)
        return new vel::POLYHEDRON();
    vel::VelPolyhedron indexed;
    solid.toPolyhedron(indexed);
    vel::POLYHEDRON* record = new vel::POLYHEDRON();
    record->assign(indexed);
    return record;
}
