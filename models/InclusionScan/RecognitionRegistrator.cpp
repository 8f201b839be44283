/*
 * Registers a scan that already is a polyhedron by asking the recognition library once and turning
 * its answer into a 4 by 4 matrix. SetXrayModel and SetTargetModel must both have succeeded before
 * Register, which passes the stored records to a freshly loaded library, prints the answer and
 * checks it. Failures, exceptions included, come back as false.
 */
#include "RecognitionRegistrator.h"

#include "InclusionPolyhedron.h"
#include "RecognitionLoader.h"
#include "ScanError.h"
#include "SurfaceLoader.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace inclusionscan {

namespace {

// The source its check lines name, as its readers know it.
const char* const kSource = "RecognitionRegistrator.cpp";

}  // namespace

// The line is put together first and written in one piece, so that callers working side by side do
// not break up each other's output.
void PrintConform(const ConformRecord& r)
{
    std::ostringstream line;
    line << "Magn = " << r.magn << "; spinX = " << r.spinX << "; spinY = " << r.spinY << "; spinZ = " << r.spinZ
         << "; spinT = " << r.spinT << "; transX = " << r.transX << "; transY = " << r.transY
         << "; transZ = " << r.transZ << "\n";
    std::cout << line.str() << std::flush;
}

CRecognitionRegistrator::CRecognitionRegistrator(std::string libraryFolder)
    : m_libraryFolder(libraryFolder.empty() ? CSurfaceLoader::ProgramFolder() : std::move(libraryFolder))
{
}

int CRecognitionRegistrator::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IXRayScanRegistrator;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

// Shared by both setters. The model is copied into the member record, so Register does not need
// the caller's object again.
bool CRecognitionRegistrator::Fill(InclusionScan::IPolyhedron* model, vel::POLYHEDRON& record, bool& set)
{
    // Lowered first, so a failed call also discards the standing of a model set earlier, whose
    // record may have been partly overwritten.
    set = false;
    try {
        QVL_RETURN_FALSE_IF_NULL_AT(model, kSource, __LINE__);
        vel::VelPolyhedron copy;
        CopyPolyhedron(*model, copy);
        ConvertToRecord(copy, record);
        set = true;
        return true;
    } catch (...) {
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
    return false;
}

bool CRecognitionRegistrator::SetXrayModel(InclusionScan::IPolyhedron* model) { return Fill(model, m_scan, m_scanSet); }

bool CRecognitionRegistrator::SetTargetModel(InclusionScan::IPolyhedron* model)
{
    return Fill(model, m_target, m_targetSet);
}

bool CRecognitionRegistrator::SetProgressBar(vk::IProgressBar* bar)
{
    m_progressBar = bar;
    return true;
}

bool CRecognitionRegistrator::Register(double* out)
{
    try {
        // Lives until the try block is left, so each return below gives the library back. A
        // library that cannot be loaded throws here, before the inputs are checked, and ends in
        // the handler.
        CRecognitionLoader loader(m_libraryFolder);
        QVL_RETURN_FALSE_IF_AT(!m_targetSet, kSource, __LINE__);
        QVL_RETURN_FALSE_IF_AT(!m_scanSet, kSource, __LINE__);
        QVL_RETURN_FALSE_IF_NULL_AT(out, kSource, __LINE__);
        IRecognitionObject& recognition = loader.Object();
        // The library only borrows these addresses; both records are members and outlive the
        // loader.
        recognition.SetScanPolyhedron(&m_scan);
        recognition.SetTargetPolyhedron(&m_target);
        std::ostringstream counts;
        counts << m_scan.nVertexes << " " << m_scan.nEdges << " " << m_scan.nFaces << "\n"
               << m_target.nVertexes << " " << m_target.nEdges << " " << m_target.nFaces << "\n";
        std::cout << counts.str() << std::flush;
        QVL_RETURN_FALSE_IF_AT(!recognition.Prepare(nullptr), kSource, __LINE__);
        QVL_RETURN_FALSE_IF_AT(recognition.Recognize() == 0, kSource, __LINE__);
        ConformRecord record{};
        QVL_RETURN_FALSE_IF_AT(!recognition.GetResult(&record, 0), kSource, __LINE__);
        PrintConform(record);
        // A placement without a finite, non-zero magnification is no placement.
        QVL_RETURN_FALSE_IF_AT(!std::isfinite(record.magn) || record.magn == 0.0, kSource, __LINE__);
        double matrix[16];
        ConformMatrix(record, matrix);
        // A finite magnification can still overflow when inverted: 1e-310 is not zero, yet 1 /
        // magn is infinite.
        for (double v : matrix)
            QVL_RETURN_FALSE_IF_AT(!std::isfinite(v), kSource, __LINE__);
        // Written only after every check, so a failed call leaves the caller's array as it was.
        std::copy(matrix, matrix + 16, out);
        return true;
    } catch (...) {
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
    return false;
}

}  // namespace inclusionscan
