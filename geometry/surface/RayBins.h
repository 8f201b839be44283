// RayBins: the faces a ray of the inside test can cross, binned for each direction of ray
// by the two coordinates across it.
//
// A ray keeps its coordinates across its direction, so the faces it can cross are those
// whose boxes, seen along the ray, hold them. The grid's cells are a 27th of the cube
// whatever the polyhedron, and a row of them along a finely triangulated surface holds
// hundreds of faces, while a slanted ray would have to try every face; the bins are sized
// to the faces instead, and a ray measures the few faces whose boxes it passes through.
// The faces lie in the order of the distance tree's leaves, so runs of kRun of them lie
// close together: the bins hold runs, and a ray tries the faces of the runs it meets.
//
// A face's box here holds every point where the inside test's rounding margin at a
// triangle's side, and the rounding of the test itself, could let a ray count it: a face
// left out of a ray's bin is one the ray would have missed, so the counts, and therefore
// every sign, are the ones that trying every face gives.
#pragma once

#include "ElementTree.h"
#include "SurfaceElements.h"
#include "Vec3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class RayBins {
public:
    // The directions of the rays that decide where all three axis rays run through shared
    // edges, as they do from the centre of a triangulated box: no face of such a mesh
    // lines up with them.
    static constexpr int kSlantedCount = 3;
    static const Vec3 kSlanted[kSlantedCount];
    static constexpr std::uint32_t kRun = 8;

    // A run of faces in a bin of one direction: the run's box across the direction, in
    // the two coordinates I and J, and its upper end K along it. Along axis k, I and J are
    // the coordinates k + 1 and k + 2 (modulo 3) and K is coordinate k.
    struct Entry {
        float lowerI, upperI, lowerJ, upperJ, upperK;
        std::uint32_t run;
    };
    struct Span {
        const Entry* begin;
        const Entry* end;
    };
    // A face's box in single precision, infinite where faceBox found no bound.
    struct FaceBox {
        float lower[3], upper[3];
    };

    // The box beyond which the ray tests of Surface_distance miss the face whatever the
    // ray: its triangle's corners taken into its plane, grown by what the tests' margin
    // and rounding can add, for a test of points within `scale` of the origin on every
    // axis. False when the face's numbers leave no such bound (a needle of a triangle);
    // the face is then tried by every ray.
    static bool faceBox(const FaceRecord& f, const Vec3 v[3], double scale, ElementTree::Box& box);

    // Keeps the faces' boxes and the runs'; a direction's bins are made when its first ray
    // asks for them. boxes[r] belongs to faces[r], and bounded[r] tells whether it bounds
    // that face (faceBox).
    void build(const Vec3& minCorner, double side, double scale, const FaceRecord* faces, std::size_t faceCount,
               const std::vector<ElementTree::Box>& boxes, const std::vector<std::uint8_t>& bounded);
    void clear();

    // The runs a ray along axis from p, a point of the cube, may cross: those of p's bin,
    // then those tried by every ray.
    Span bin(int axis, const Vec3& p) const { return direction(axis).bin(p[(axis + 1) % 3], p[(axis + 2) % 3]); }
    Span everywhere(int axis) const { return direction(axis).all(); }

    // The same for the slanted ray m, from p's coordinates (I, J, K) in its frame.
    Vec3 slantedCoordinates(int m, const Vec3& p) const
    {
        const Direction& d = direction(3 + m);
        return {dot(d.across[0], p), dot(d.across[1], p), dot(kSlanted[m], p)};
    }
    Span slantedBin(int m, const Vec3& c) const { return direction(3 + m).bin(c.x, c.y); }
    Span slantedEverywhere(int m) const { return direction(3 + m).all(); }

    // The faces of a run, and their boxes.
    std::uint32_t runBegin(std::uint32_t run) const { return run * kRun; }
    std::uint32_t runEnd(std::uint32_t run) const
    {
        const std::size_t end = std::size_t(run + 1) * kRun;
        return static_cast<std::uint32_t>(end < faceCount_ ? end : faceCount_);
    }
    const FaceBox& box(std::uint32_t face) const { return faceBoxes_[face]; }

private:
    struct Direction {
        Vec3 across[2] = {{0, 0, 0}, {0, 0, 0}};  // the linear forms I and J of a slanted ray
        std::uint32_t bins = 1;                   // along each of I and J
        double origin[2] = {0, 0};                // the least I and J of the cube
        double perBin = 0;                        // bins per unit of I or J
        std::vector<std::uint32_t> start;         // bin b's entries are entries[start[b], start[b + 1])
        std::vector<Entry> entries;
        std::vector<Entry> everywhere;

        // Monotonic in x, so that a bound's bin and a point's bin keep their order.
        std::uint32_t binOf(double x, int which) const
        {
            const double b = (x - origin[which]) * perBin;
            if (!(b > 0))
                return 0;
            return b < bins - 1 ? static_cast<std::uint32_t>(b) : bins - 1;
        }
        Span bin(double i, double j) const
        {
            const std::uint32_t b = binOf(i, 0) + bins * binOf(j, 1);
            return {entries.data() + start[b], entries.data() + start[b + 1]};
        }
        Span all() const { return {everywhere.data(), everywhere.data() + everywhere.size()}; }
        // Bins the candidates over [origin, origin + extent) in I and J.
        void fill(const std::vector<Entry>& candidates, double meanExtent, double extent);
    };
    static constexpr int kDirections = 3 + kSlantedCount;

    const Direction& direction(int d) const
    {
        if (!made_[d])
            make(d);
        return directions_[d];
    }
    void make(int d) const;
    void makeAxis(int k) const;
    void makeSlanted(int m) const;

    Vec3 minCorner_{0, 0, 0};
    double side_ = 0;
    double scale_ = 0;
    const FaceRecord* faces_ = nullptr;
    std::size_t faceCount_ = 0;
    std::vector<FaceBox> faceBoxes_;
    std::vector<FaceBox> runBoxes_;
    // Whether some face of the run has no bound for a slanted ray: one too close to
    // parallel to it, or one without a box.
    std::vector<std::uint8_t> runUnboundedSlanted_[kSlantedCount];
    // Made on first use, by the one thread that uses the object.
    mutable bool made_[kDirections] = {};
    mutable Direction directions_[kDirections];
};
