// The stone modeler: finds the regions inside a stone's model that the X-ray
// scan shows empty and open to the outside in their slice, carves them from a
// solid made of the scan, and clips that solid to the stone model.
#pragma once

#include <FacetMath/VelPolyhedron.h>
#include <InclusionScan/IXRayStoneModeler.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <memory>
#include <string>

namespace inclusionscan {

class CVoxelCube;

// The inverse of a row-major 4x4 matrix by LU decomposition with partial
// pivoting; false, out all zeros, for a singular matrix.
bool InvertMatrix4(const double in[16], double out[16]);
// a * b, both row-major 4x4.
void MultiplyMatrix4(const double a[16], const double b[16], double out[16]);

class CXRayStoneModeler : public InclusionScan::IXRayStoneModeler, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CXRayStoneModeler)
public:
    // The reducer library is looked for in `libraryFolder`, the program's folder by default.
    explicit CXRayStoneModeler(std::string libraryFolder = {});
    virtual ~CXRayStoneModeler();

    int QueryInterface(const char* id, void** out) override;
    bool SetVoxelCube(InclusionScan::IVoxelCube* cube) override;
    bool SetTransform(const double* matrix) override;
    bool SetStoneModel(InclusionScan::IPolyhedron* model) override;
    bool Calculate() override;
    bool GetModel(InclusionScan::IPolyhedron** out, int kind) override;
    bool SetProgressBar(vk::IProgressBar* bar) override;
    bool SetSimplificationAccuracy(double accuracy) override;

private:
    // False when the caller cancelled; throws on failures.
    bool Run();
    bool DetectCavities(InclusionScan::IVoxelCube& cube, const vel::VelPolyhedron& stone, vk::IProgressBar* bar);
    bool BuildModels(vk::IProgressBar* bar);

    std::unique_ptr<vel::VelPolyhedron> m_stoneModel;
    std::unique_ptr<vel::VelPolyhedron> m_xrayModel;
    std::unique_ptr<vel::VelPolyhedron> m_refinedModel;
    qvl::WeakRef<InclusionScan::IVoxelCube> m_cube;
    qvl::Ref<CVoxelCube> m_solidCube;
    double m_transform[16];
    qvl::WeakRef<vk::IProgressBar> m_progressBar;
    double m_accuracy = 0.01;
    std::string m_libraryFolder;
};

}  // namespace inclusionscan
