// Synthetic stones and their X-ray scans, made at test time: an octagonal
// prism as a polyhedron with outward faces, the same stone voxelised at ~180
// over a background of ~15, with optional empty spheres and slots, and a
// progress bar that cancels on its n-th question.
#pragma once

#include "VoxelCube.h"

#include <FacetMath/VelPolyhedron.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/IProgressBar.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace scanfixtures {

// The folder of the program and its libraries, as the test run gives it.
inline std::string BinFolder() { return std::getenv("QVL_BIN_DIR"); }

// An empty voxel cube of the given size.
inline qvl::Ref<inclusionscan::CVoxelCube> Cube(int x, int y, int z)
{
    return qvl::Ref<inclusionscan::CVoxelCube>(new inclusionscan::CVoxelCube(x, y, z));
}

// An octagonal prism: |x - c| <= h, |y - c| <= h, |x - c| + |y - c| <= k in
// the plane, lo <= z <= hi.
struct Octagon {
    double c, h, k, lo, hi;
    bool Contains(double x, double y, double z) const;
    double Volume() const;
    vel::VelPolyhedron Polyhedron() const;
};

// An empty box, inclusive of lo and exclusive of hi in every axis.
struct Box {
    double lo[3], hi[3];
    bool Contains(double x, double y, double z) const;
};

struct Ball {
    double centre[3], radius;
    bool Contains(double x, double y, double z) const;
};

// Voxel (x, y, z) has its centre at (x + 0.5, y + 0.5, z + 0.5) of the model
// frame; `inside` decides material (180) or empty (15, with a faint ripple).
qvl::Ref<inclusionscan::CVoxelCube> Voxelise(int size, const std::function<bool(double, double, double)>& inside);

// A point's parity against a closed triangulated polyhedron.
bool IsInside(const vel::VelPolyhedron& p, double x, double y, double z);

class CCancellingBar : public vk::IProgressBar, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CCancellingBar)
public:
    // Cancels from the n-th IsCanceled on; 0 never cancels.
    explicit CCancellingBar(int cancelAt) : m_cancelAt(cancelAt) {}
    int QueryInterface(const char* id, void** out) override;
    void SetText(const char* text) override { texts.push_back(text); }
    void SetMaximumProgress(int) override {}
    void SetProgress(int value) override { m_progress = value; }
    bool IsCanceled() override { return m_cancelAt > 0 && ++m_asked >= m_cancelAt; }
    int GetProgress() override { return m_progress; }

    std::vector<std::string> texts;

private:
    int m_cancelAt;
    std::atomic<int> m_asked{0};
    int m_progress = 0;
};

}  // namespace scanfixtures
