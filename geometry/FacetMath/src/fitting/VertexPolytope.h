// Convex polytope in D dimensions kept as the graph of its vertices, for the
// cutting-plane searches: it starts as a large simplex and is intersected with one
// half-space at a time. The polytope stays simple: every vertex lies on D faces and
// has D neighbours; a vertex on a cutting plane is replaced by new vertices at the same
// place. Vertex records are recycled between cuts instead of being freed.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace vel {

// A new vertex lies where the cut meets an edge. In the plane searches' polytopes it is
// interpolated from the end the edge walk starts at, and the new vertexes join the list
// latest first; in the polytopes of the searches in space (InSpace) it is interpolated
// from the end that stays, and they join in the order they were made.
template <unsigned D, bool InSpace = false>
class VertexPolytope {
public:
    struct Vertex {
        int nb[D];         // the other end of the edge in each slot
        unsigned face[D];  // the edge in slot k leaves face face[k]; ascending
        double coor[D];
        double dist;  // value of the last cut here
    };

    // Vertexes in list order (ids into the record store).
    const std::vector<int>& order() const { return order_; }
    const Vertex& at(int id) const { return store_[id]; }
    Vertex& at(int id) { return store_[id]; }
    bool empty() const { return order_.empty(); }

    // The vertex whose first m coordinates have the largest sum of squares (the scale
    // part of the unknowns in the searches), or -1 for an empty polytope. Ties keep the
    // first in list order.
    int largestLeading(unsigned m) const
    {
        int best = -1;
        double top = -1;
        for (int id : order_) {
            const double* x = store_[id].coor;
            double q = 0;
            for (unsigned k = 0; k < m; ++k)
                q += x[k] * x[k];
            if (q > top) {
                top = q;
                best = id;
            }
        }
        return best;
    }
    unsigned nextFace() const { return nextFace_; }

    // The candidate of the least-volume ellipsoid search over (t00, t01, t02, t11, t12,
    // t22, c0, c1, c2): the vertex of largest t00 t11 t22, or a face's mean of its
    // vertexes where that scores higher; false when nothing scores above 0.
    bool bestCandidate(double* out) const
    {
        static_assert(D == 9, "the candidate belongs to the nine parameters of an ellipsoid");
        auto score = [](const double* p) { return p[0] * p[3] * p[5]; };
        double best = 0;
        for (int id : order_) {
            const double* x = store_[id].coor;
            if (score(x) > best) {
                best = score(x);
                std::copy(x, x + D, out);
            }
        }
        std::vector<double> sum(size_t(nextFace_) * D, 0.0);
        std::vector<unsigned> count(nextFace_, 0);
        for (int id : order_) {
            const Vertex& v = store_[id];
            for (unsigned k = 0; k < D; ++k) {
                const unsigned f = v.face[k];
                ++count[f];
                for (unsigned c = 0; c < D; ++c)
                    sum[size_t(f) * D + c] += v.coor[c];
            }
        }
        for (unsigned f = 0; f < nextFace_; ++f) {
            if (!count[f])
                continue;
            double mean[D];
            for (unsigned c = 0; c < D; ++c)
                mean[c] = sum[size_t(f) * D + c] / count[f];
            if (score(mean) > best) {
                best = score(mean);
                std::copy(mean, mean + D, out);
            }
        }
        return best > 0;
    }

    // Vertex k < D at size * e_k, vertex D at the origin.
    void initSimplex(double size)
    {
        for (int id : order_)
            spare_.push_back(id);
        order_.clear();
        for (unsigned i = 0; i <= D; ++i)
            order_.push_back(take());
        for (unsigned i = 0; i <= D; ++i) {
            Vertex& v = store_[order_[i]];
            for (unsigned k = 0; k < D; ++k)
                v.coor[k] = (k == i ? size : 0.0);
            unsigned slot = 0;
            for (unsigned j = 0; j <= D; ++j) {
                if (j == i)
                    continue;
                v.nb[slot] = order_[j];
                v.face[slot] = j;
                ++slot;
            }
            v.dist = 0;
        }
        nextFace_ = D + 1;
    }

    // Keeps {x : c.x + constant < 0}.
    void cut(const double* c, double constant)
    {
        if (order_.empty())
            return;
        std::vector<int> kept, removed;
        for (int id : order_) {
            Vertex& v = store_[id];
            double s = constant;
            for (unsigned k = 0; k < D; ++k)
                s += c[k] * v.coor[k];
            if (std::fabs(s) < 1e-10)
                s = 0;
            v.dist = s;
            (s >= 0 ? removed : kept).push_back(id);
        }
        if (removed.empty())
            return;
        if (kept.empty()) {
            for (int id : removed)
                spare_.push_back(id);
            order_.clear();
            return;
        }
        std::vector<int> created;
        const bool fromRemoved = removed.size() < kept.size();
        for (int vid : fromRemoved ? removed : kept) {
            for (unsigned i = 0; i < D; ++i) {
                int sid = store_[vid].nb[i];
                bool otherSide = fromRemoved ? store_[sid].dist < 0 : store_[sid].dist >= 0;
                if (!otherSide)
                    continue;
                int wid = take();
                Vertex& w = store_[wid];
                const Vertex& v = store_[vid];
                const Vertex& s = store_[sid];
                int keptId = fromRemoved ? sid : vid, goneId = fromRemoved ? vid : sid;
                const Vertex& from = InSpace ? store_[goneId] : v;
                const Vertex& to = InSpace ? store_[keptId] : s;
                double t = to.dist / (from.dist - to.dist);
                for (unsigned k = 0; k < D; ++k)
                    w.coor[k] = to.coor[k] + (to.coor[k] - from.coor[k]) * t;
                for (unsigned k = 0, m = 0; k < D; ++k)
                    if (k != i)
                        w.face[m++] = v.face[k];
                w.face[D - 1] = nextFace_;
                w.nb[D - 1] = keptId;
                Vertex& kv = store_[keptId];
                for (unsigned k = 0; k < D; ++k)
                    if (kv.nb[k] == goneId) {
                        kv.nb[k] = wid;
                        break;
                    }
                w.dist = 0;
                created.push_back(wid);
            }
        }
        link(created);
        order_.swap(kept);
        if (InSpace)
            order_.insert(order_.end(), created.begin(), created.end());
        else
            order_.insert(order_.end(), created.rbegin(), created.rend());
        for (int id : removed)
            spare_.push_back(id);
        ++nextFace_;
    }

    void clear()
    {
        order_.clear();
        spare_.clear();
        store_.clear();
    }

private:
    // Two new vertexes are neighbours across slot j when their first D - 1 face ids agree
    // except face[j].
    void link(const std::vector<int>& created)
    {
        std::map<std::array<unsigned, D - 2>, std::pair<int, unsigned>> open;
        for (int wid : created) {
            for (unsigned j = 0; j + 1 < D; ++j) {
                std::array<unsigned, D - 2> key;
                for (unsigned k = 0, m = 0; k + 1 < D; ++k)
                    if (k != j)
                        key[m++] = store_[wid].face[k];
                auto it = open.find(key);
                if (it == open.end()) {
                    open.emplace(key, std::make_pair(wid, j));
                } else {
                    store_[wid].nb[j] = it->second.first;
                    store_[it->second.first].nb[it->second.second] = wid;
                    open.erase(it);
                }
            }
        }
    }

    int take()
    {
        if (!spare_.empty()) {
            int id = spare_.back();
            spare_.pop_back();
            return id;
        }
        store_.emplace_back();
        return int(store_.size() - 1);
    }

    std::vector<Vertex> store_;
    std::vector<int> order_;
    std::vector<int> spare_;
    unsigned nextFace_ = 0;
};

}  // namespace vel
