// The polyhedron doctor.
#include "FacetMath/solids/PolyhedronDoctor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vel {
namespace {

constexpr double cWeld = 1e-9;

std::uint64_t key(unsigned a, unsigned b) { return (std::uint64_t(a) << 32) | b; }

struct Loop {
  std::vector<unsigned> v;
  Plane3 plane;
  bool hasPlane;
};

// Removes immediate repeats (cyclically); true when at least three entries remain.
bool tidy(std::vector<unsigned>& v) {
  std::vector<unsigned> out;
  for (unsigned x : v)
    if (out.empty() || out.back() != x) out.push_back(x);
  while (out.size() > 1 && out.front() == out.back()) out.pop_back();
  v.swap(out);
  return v.size() >= 3;
}

// Distance of p from the segment a-b relative to its length, and the parameter.
bool onSegment(const Vector3& p, const Vector3& a, const Vector3& b, double& t) {
  const Vector3 d = b - a;
  const double L = d * d;
  if (L == 0) return false;
  t = ((p - a) * d) / L;
  if (!(t > 0 && t < 1)) return false;
  return (a + d * t - p).qmod() <= 1e-18 * L + cWeld * cWeld;
}

}  // namespace

void doctorPolyhedron(const VelPolyhedron& in, VelPolyhedron& out) {
  // Weld.
  std::vector<Vector3> pts;
  std::vector<unsigned> weld(in.nVertexes);
  std::multimap<double, unsigned> byX;
  for (unsigned i = 0; i < in.nVertexes; ++i) {
    const Vector3& p = in.vertexes[i];
    unsigned found = cNoIndex;
    for (auto it = byX.lower_bound(p.x - cWeld); it != byX.end() && it->first < p.x + cWeld && found == cNoIndex; ++it) {
      const Vector3& q = pts[it->second];
      if (std::fabs(p.y - q.y) < cWeld && std::fabs(p.z - q.z) < cWeld) found = it->second;
    }
    if (found == cNoIndex) {
      found = unsigned(pts.size());
      pts.push_back(p);
      byX.emplace(p.x, found);
    }
    weld[i] = found;
  }
  std::vector<Loop> loops;
  for (unsigned f = 0; f < in.nFaces; ++f) {
    Loop l{{}, in.faces[f].plane, true};
    for (unsigned k = 0; k < in.faces[f].count; ++k)
      if (in.faces[f].index[k] < in.nVertexes) l.v.push_back(weld[in.faces[f].index[k]]);
    if (tidy(l.v)) loops.push_back(std::move(l));
  }

  // Faces back to back (the same loop run the other way) remove each other.
  {
    std::map<std::vector<unsigned>, std::vector<size_t>> byCycle;
    auto canonical = [](std::vector<unsigned> v, bool reverse) {
      if (reverse) std::reverse(v.begin(), v.end());
      std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
      return v;
    };
    std::vector<char> gone(loops.size(), 0);
    for (size_t i = 0; i < loops.size(); ++i) {
      auto found = byCycle.find(canonical(loops[i].v, true));
      if (found != byCycle.end() && !found->second.empty()) {
        gone[i] = gone[found->second.back()] = 1;
        found->second.pop_back();
      } else {
        byCycle[canonical(loops[i].v, false)].push_back(i);
      }
    }
    std::vector<Loop> kept;
    for (size_t i = 0; i < loops.size(); ++i)
      if (!gone[i]) kept.push_back(std::move(loops[i]));
    loops.swap(kept);
  }

  // Stitch: a half-edge a -> b without partner, whose way back b -> ... -> a runs along
  // it through other vertexes, takes those vertexes into its loop.
  for (bool changed = true; changed;) {
    changed = false;
    std::unordered_map<std::uint64_t, int> count;
    std::unordered_map<unsigned, std::vector<unsigned>> from;  // unpaired a -> b by a
    for (const Loop& l : loops)
      for (size_t k = 0; k < l.v.size(); ++k) ++count[key(l.v[k], l.v[(k + 1) % l.v.size()])];
    for (const Loop& l : loops)
      for (size_t k = 0; k < l.v.size(); ++k) {
        const unsigned a = l.v[k], b = l.v[(k + 1) % l.v.size()];
        if (!count.count(key(b, a))) from[a].push_back(b);
      }
    for (Loop& l : loops) {
      for (size_t k = 0; k < l.v.size() && !changed; ++k) {
        const unsigned a = l.v[k], b = l.v[(k + 1) % l.v.size()];
        if (count.count(key(b, a))) continue;
        // Walk from b towards a over unpaired half-edges lying on the segment.
        std::vector<unsigned> inner;
        unsigned at = b;
        for (unsigned guard = 0; guard < 1000; ++guard) {
          auto next = from.find(at);
          if (next == from.end()) break;
          unsigned step = cNoIndex;
          double t;
          for (unsigned c : next->second) {
            if (c == a) {
              step = a;
              break;
            }
            if (onSegment(pts[c], pts[a], pts[b], t) && std::find(inner.begin(), inner.end(), c) == inner.end())
              step = c;
          }
          if (step == cNoIndex || step == a) {
            if (step == a && !inner.empty()) {
              std::reverse(inner.begin(), inner.end());
              l.v.insert(l.v.begin() + long(k) + 1, inner.begin(), inner.end());
              changed = true;
            }
            break;
          }
          inner.push_back(step);
          at = step;
        }
      }
      if (changed) break;
    }
  }

  // Close holes: the unpaired half-edges, reversed, chain into the loops of new faces.
  {
    std::unordered_map<std::uint64_t, int> count;
    for (const Loop& l : loops)
      for (size_t k = 0; k < l.v.size(); ++k) ++count[key(l.v[k], l.v[(k + 1) % l.v.size()])];
    std::unordered_map<unsigned, std::vector<unsigned>> next;  // reversed: b -> a
    std::vector<std::pair<unsigned, unsigned>> open;
    for (const Loop& l : loops)
      for (size_t k = 0; k < l.v.size(); ++k) {
        const unsigned a = l.v[k], b = l.v[(k + 1) % l.v.size()];
        if (!count.count(key(b, a))) {
          next[b].push_back(a);
          open.emplace_back(b, a);
        }
      }
    std::unordered_set<std::uint64_t> used;
    for (const auto& start : open) {
      if (used.count(key(start.first, start.second))) continue;
      std::vector<unsigned> chain{start.first};
      used.insert(key(start.first, start.second));
      unsigned at = start.second;
      bool closed = false;
      for (size_t guard = 0; guard <= open.size(); ++guard) {
        if (at == chain.front()) {
          closed = true;
          break;
        }
        chain.push_back(at);
        unsigned step = cNoIndex;
        for (unsigned c : next[at])
          if (!used.count(key(at, c))) {
            step = c;
            break;
          }
        if (step == cNoIndex) break;
        used.insert(key(at, step));
        at = step;
      }
      if (!closed || !tidy(chain)) continue;
      loops.push_back(Loop{chain, Plane3(), false});
    }
  }

  // Rebuild with the vertexes in use.
  std::vector<unsigned> number(pts.size(), cNoIndex);
  std::vector<Vector3> used;
  for (Loop& l : loops)
    for (unsigned& i : l.v) {
      if (number[i] == cNoIndex) number[i] = unsigned(used.size()), used.push_back(pts[i]);
      i = number[i];
    }
  VelPolyhedron r;
  r.resizeVertexes(unsigned(used.size()), false);
  std::copy(used.begin(), used.end(), r.vertexes);
  r.resizeFaces(unsigned(loops.size()), false);
  for (unsigned f = 0; f < loops.size(); ++f) {
    r.faces[f].copyFrom(loops[f].v.data(), unsigned(loops[f].v.size()));
    if (loops[f].hasPlane)
      r.faces[f].plane = loops[f].plane;
    else
      r.faces[f].calcPlane(r.vertexes);
  }
  r.initEdges();
  swap(r, out);
}

}  // namespace vel
