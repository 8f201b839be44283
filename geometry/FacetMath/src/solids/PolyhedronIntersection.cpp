// Intersection of two polyhedra, face by face: every face of one solid is clipped in
// its own plane by the other solid's section by that plane; faces of the two passes
// lying in one plane with the same outward side are merged; the vertexes are welded
// and the loops written with 32-bit indices.
#include "FacetMath/solids/PolyhedronIntersection.h"

#include "FacetMath/planar/SegmentContours.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace vel {
namespace {

constexpr double cEps = 1e-9;

// The 2D frame of a plane: the dominant normal coordinate dropped, counter-clockwise
// loops (seen from where the normal points) kept counter-clockwise.
struct Projection {
  int axis;
  bool positive;

  explicit Projection(const Vector3& n) {
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    axis = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
    positive = (axis == 0 ? n.x : axis == 1 ? n.y : n.z) > 0;
  }
  Vector2 operator()(const Vector3& p) const {
    switch (axis) {
      case 0: return positive ? Vector2(p.y, p.z) : Vector2(p.z, p.y);
      case 1: return positive ? Vector2(p.z, p.x) : Vector2(p.x, p.z);
      default: return positive ? Vector2(p.x, p.y) : Vector2(p.y, p.x);
    }
  }
  // The point of the plane above (u, v).
  Vector3 lift(const Vector2& q, const Plane3& plane) const {
    const Vector3& n = plane.norm;
    Vector3 p;
    switch (axis) {
      case 0:
        positive ? (p.y = q.x, p.z = q.y) : (p.z = q.x, p.y = q.y);
        p.x = -(n.y * p.y + n.z * p.z + plane.dist) / n.x;
        break;
      case 1:
        positive ? (p.z = q.x, p.x = q.y) : (p.x = q.x, p.z = q.y);
        p.y = -(n.x * p.x + n.z * p.z + plane.dist) / n.y;
        break;
      default:
        positive ? (p.x = q.x, p.y = q.y) : (p.y = q.x, p.x = q.y);
        p.z = -(n.x * p.x + n.y * p.y + plane.dist) / n.z;
        break;
    }
    return p;
  }
};

// A face of the result before welding: its points in loop order and its plane.
struct Gran {
  std::vector<Vector3> points;
  Plane3 plane;
};

Gran granFrom(const OList& contour, const Plane3& plane) {
  const Projection pr(plane.norm);
  Gran g;
  g.plane = plane;
  for (const SL::KelpItem* it = contour.first; it; it = it->next)
    g.points.push_back(pr.lift(static_cast<const Otrezok*>(it)->a, plane));
  return g;
}

void contourOf(const Gran& g, OList& out) {
  out.clear();
  const Projection pr(g.plane.norm);
  const size_t n = g.points.size();
  for (size_t i = 0; i < n; ++i) out.append(new Otrezok(pr(g.points[i]), pr(g.points[(i + 1) % n])));
}

double doubledArea(const OList& c) {
  double a = 0;
  for (const SL::KelpItem* it = c.first; it; it = it->next) {
    const Otrezok* s = static_cast<const Otrezok*>(it);
    a += s->a.x * s->b.y - s->a.y * s->b.x;
  }
  return a;
}

// The chords of one face of S in the plane, ordered along dir and paired.
void faceChords(const VelPolyhedron& S, const Face& face, const std::vector<double>& values, const Vector2& dir,
                const Projection& pr, OList& out) {
  const unsigned k = face.count;
  if (k < 2) return;
  std::vector<Vector2> pts;
  for (unsigned j = 0; j < k; ++j) {
    const unsigned p = face.index[j], q = face.index[(j + 1) % k];
    if (p >= S.nVertexes || q >= S.nVertexes) continue;
    const double sp = values[p], sq = values[q];
    if ((sp > cEps && sq > cEps) || (sp < -cEps && sq < -cEps)) continue;
    Vector3 point;
    if (std::fabs(sp) < cEps) {
      if (std::fabs(sq) < cEps || sp < sq) continue;
      point = S.vertexes[p];
    } else if (std::fabs(sq) < cEps) {
      if (sq < sp) continue;
      point = S.vertexes[q];
    } else {
      const double t = sp / (sp - sq);
      const Vector3 &a = S.vertexes[p], &b = S.vertexes[q];
      point = Vector3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
    }
    const Vector2 pt = pr(point);
    size_t at = 0;
    while (at < pts.size() && !((pt - pts[at]) * dir < 0)) ++at;
    pts.insert(pts.begin() + long(at), pt);
  }
  for (size_t i = 0; i + 1 < pts.size(); i += 2) {
    const Vector2 &a = pts[i], &b = pts[i + 1];
    if (std::fabs(a.x - b.x) < cEps && std::fabs(a.y - b.y) < cEps) continue;
    out.append(new Otrezok(a, b));
  }
}

// The section of S by the plane as directed 2D segments in the plane's projection.
void solidSection(const VelPolyhedron& S, const Plane3& P, OList& out) {
  std::vector<double> values(S.nVertexes);
  for (unsigned i = 0; i < S.nVertexes; ++i) values[i] = P.value(S.vertexes[i]);
  std::vector<char> flagged(S.nFaces, 0);
  for (unsigned e = 0; e < S.nEdges; ++e) {
    const Edge& edge = S.edges[e];
    if (edge.vertex0 >= S.nVertexes || edge.vertex1 >= S.nVertexes) continue;
    const double s0 = values[edge.vertex0], s1 = values[edge.vertex1];
    if (s0 * s1 <= 0 || std::fabs(s0) < cEps || std::fabs(s1) < cEps) {
      if (edge.face0 < S.nFaces) flagged[edge.face0] = 1;
      if (edge.face1 < S.nFaces) flagged[edge.face1] = 1;
    }
  }
  const Projection pr(P.norm);
  for (unsigned f = S.nFaces; f-- > 0;) {
    if (!flagged[f]) continue;
    const Vector3 w = P.norm % S.faces[f].plane.norm;
    if (std::fabs(w.x) < cEps && std::fabs(w.y) < cEps && std::fabs(w.z) < cEps) continue;
    faceChords(S, S.faces[f], values, pr(w), pr, out);
  }
}

// Faces of `current` clipped by the solid `other`.
void cutPass(const VelPolyhedron& current, const VelPolyhedron& other, std::vector<Gran>& faces) {
  for (unsigned k = 0; k < current.nFaces; ++k) {
    const Face& F = current.faces[k];
    if (F.count < 2) continue;
    bool inRange = true;
    for (unsigned j = 0; j < F.count; ++j) inRange &= F.index[j] < current.nVertexes;
    if (!inRange) continue;
    const Plane3& P = F.plane;
    OList section, polygon, kept;
    solidSection(other, P, section);
    const Projection pr(P.norm);
    for (unsigned j = 0; j < F.count; ++j)
      polygon.append(new Otrezok(pr(current.vertexes[F.index[j]]), pr(current.vertexes[F.index[(j + 1) % F.count]])));
    while (section.first) {
      OList contour, piece;
      extractContour(section, contour);
      if (!contour.first) continue;
      const double A = doubledArea(contour);
      if (A < 0) reverseList(contour);
      intersectContours(contour, polygon, piece);
      if (A < 0) reverseList(piece);
      addCancelling(kept, piece);
    }
    ZOListList contours;
    buildFaceContours(contours, kept);
    for (const SL::KelpItem* it = contours.first; it; it = it->next)
      faces.push_back(granFrom(*static_cast<const ZOList*>(it), P));
  }
}

bool twins(const Plane3& a, const Plane3& b) {
  return std::fabs(a.norm.x - b.norm.x) < cEps && std::fabs(a.norm.y - b.norm.y) < cEps &&
         std::fabs(a.norm.z - b.norm.z) < cEps && std::fabs(a.dist - b.dist) < cEps;
}

// Merges candidate t into s where they overlap in their common plane. Returns false
// when s is gone (absorbed into t, or emptied); s or t may be replaced.
bool mergeCoplanar(std::unique_ptr<Gran>& s, std::unique_ptr<Gran>& t) {
  if (!twins(s->plane, t->plane)) return true;
  OList c1, c2, u, first, second;
  contourOf(*s, c1);
  contourOf(*t, c2);
  uniteContours(c1, c2, u);
  if (!u.first) return true;
  extractContour(u, first);
  if (!first.first) return true;
  extractContour(u, second);
  if (second.first) {
    // The union is not one region: s keeps what t does not cover.
    OList d, dContour;
    contourOf(*s, c1);
    contourOf(*t, c2);
    subtractContours(c1, c2, d);
    extractContour(d, dContour);
    if (!dContour.first) return false;
    s.reset(new Gran(granFrom(dContour, t->plane)));
    return true;
  }
  t.reset(new Gran(granFrom(first, s->plane)));
  return false;
}

// Faces of the two passes in one plane with the same outward side are left once.
std::vector<std::unique_ptr<Gran>> mergePasses(std::vector<Gran>& faces, std::vector<Gran>& parked) {
  std::vector<std::unique_ptr<Gran>> R;
  std::vector<std::unique_ptr<Gran>> C;
  for (Gran& g : faces) {
    bool twin = false;
    for (const Gran& p : parked) twin |= twins(g.plane, p.plane);
    (twin ? C : R).push_back(std::make_unique<Gran>(std::move(g)));
  }
  if (C.empty()) {
    for (Gran& g : parked) R.push_back(std::make_unique<Gran>(std::move(g)));
    return R;
  }
  for (Gran& g : parked) {
    size_t at = 0;
    while (at < C.size() && !twins(C[at]->plane, g.plane)) ++at;
    if (at < C.size())
      C.insert(C.begin() + long(at) + 1, std::make_unique<Gran>(std::move(g)));
    else
      R.push_back(std::make_unique<Gran>(std::move(g)));
  }
  while (!C.empty()) {
    std::unique_ptr<Gran> s = std::move(C.front());
    C.erase(C.begin());
    bool alive = true;
    const size_t others = C.size();
    for (size_t i = 0; i < others && alive; ++i) {
      std::unique_ptr<Gran> t = std::move(C.front());
      C.erase(C.begin());
      alive = mergeCoplanar(s, t);
      C.push_back(std::move(t));
    }
    if (alive) R.push_back(std::move(s));
  }
  return R;
}

// Welds points closer than 1e-9 in every coordinate; buckets by x keep it near N log N.
class VertexIndex {
 public:
  unsigned find(const Vector3& p) {
    for (auto it = byX_.lower_bound(p.x - cEps); it != byX_.end() && it->first < p.x + cEps; ++it) {
      const Vector3& q = points[it->second];
      if (p.x - q.x > -cEps && std::fabs(p.y - q.y) < cEps && std::fabs(p.z - q.z) < cEps) return it->second;
    }
    const unsigned m = unsigned(points.size());
    points.push_back(p);
    byX_.emplace(p.x, m);
    return m;
  }
  std::vector<Vector3> points;

 private:
  std::multimap<double, unsigned> byX_;
};

// Drops repeated entries: an immediate repeat or a spike vanishes; a longer part
// between two visits of one vertex is set aside and used only when nothing else is left.
std::vector<unsigned> cleanLoop(std::vector<unsigned> loop) {
  std::vector<std::vector<unsigned>> saved;
  for (;;) {
    bool changed = true;
    while (changed) {
      changed = false;
      for (size_t i = 0; i < loop.size() && !changed; ++i)
        for (size_t j = i + 1; j < loop.size(); ++j) {
          if (loop[j] != loop[i]) continue;
          if (j - i > 2) saved.emplace_back(loop.begin() + long(i), loop.begin() + long(j));
          loop.erase(loop.begin() + long(i) + 1, loop.begin() + long(j) + 1);
          changed = true;
          break;
        }
    }
    if (loop.size() >= 3 || saved.empty()) return loop;
    loop = std::move(saved.back());
    saved.pop_back();
  }
}

}  // namespace

bool intersectPolyhedrons(const VelPolyhedron& a, const VelPolyhedron& b, VelPolyhedron& out) {
  VelPolyhedron result;
  if (a.nFaces > 0 && b.nFaces > 0) {
    std::vector<Gran> parked, faces;
    cutPass(b, a, parked);
    cutPass(a, b, faces);
    std::vector<std::unique_ptr<Gran>> merged = mergePasses(faces, parked);
    VertexIndex index;
    std::vector<std::vector<unsigned>> loops;
    std::vector<Plane3> planes;
    for (const auto& g : merged) {
      std::vector<unsigned> loop;
      for (const Vector3& p : g->points) loop.push_back(index.find(p));
      loop = cleanLoop(std::move(loop));
      if (loop.size() < 3) continue;
      loops.push_back(std::move(loop));
      planes.push_back(g->plane);
    }
    result.resizeVertexes(unsigned(index.points.size()), false);
    std::copy(index.points.begin(), index.points.end(), result.vertexes);
    result.resizeFaces(unsigned(loops.size()), false);
    for (unsigned f = 0; f < loops.size(); ++f) {
      result.faces[f].copyFrom(loops[f].data(), unsigned(loops[f].size()));
      result.faces[f].plane = planes[f];
    }
    result.initEdges();
  }
  swap(result, out);
  return true;
}

}  // namespace vel
