// The registrator of a scan given as a polyhedron: the recognition library's
// one answer, placing the scan on the target model, is the result.
#pragma once

#include <FacetMath/solids/LegacyPolyhedron.h>
#include <RecognitionApi.h>
#include <InclusionScan/IXRayScanRegistrator.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <string>

namespace inclusionscan {

// Writes "Magn = ...; spinX = ...; ..." to standard output.
void PrintConform(const ConformRecord& record);

class CRecognitionRegistrator : public InclusionScan::IXRayScanRegistrator, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CRecognitionRegistrator)
public:
    // The recognition library is looked for in `libraryFolder`, the program's folder by default.
    explicit CRecognitionRegistrator(std::string libraryFolder = {});
    virtual ~CRecognitionRegistrator() = default;

    int QueryInterface(const char* id, void** out) override;
    bool SetAuxiliaryInput() override { return true; }
    bool SetVoxelCube(InclusionScan::IVoxelCube*) override { return false; }
    bool SetXrayModel(InclusionScan::IPolyhedron* model) override;
    bool SetTargetModel(InclusionScan::IPolyhedron* model) override;
    bool Register(double* out) override;
    bool GetXrayModel(InclusionScan::IPolyhedron**) override { return false; }
    bool SetProgressBar(vk::IProgressBar* bar) override;

private:
    bool Fill(InclusionScan::IPolyhedron* model, vel::POLYHEDRON& record, bool& set);

    std::string m_libraryFolder;
    vel::POLYHEDRON m_scan, m_target;
    bool m_scanSet = false, m_targetSet = false;
    qvl::WeakRef<vk::IProgressBar> m_progressBar;
};

}  // namespace inclusionscan
