/*
 * Turns an X-ray voxel cube and a stone model into two solids: the stone surface as the scan shows
 * it, and that surface clipped by the stone model. Calculate needs a cube and a stone model set
 * beforehand and drops its earlier results before it starts. Run moves the stone into voxel space,
 * DetectCavities compares its sections with the scan and leaves a solid in m_solidCube, and
 * BuildModels consumes that cube to make the meshes that GetModel copies out. Slice masks are
 * worked on in the flipped row order of the stone sections and flipped back only when the solid is
 * written, and intermediate volumes are parked in slice stacks to keep few cubes in memory at
 * once.
 */
#include "XRayStoneModeler.h"

#include "PolledRun.h"
#include "MeshSimplifier.h"
#include "Polygonizer.h"
#include "InclusionPolyhedron.h"
#include "InclusionPolyhedron.h"
#include "ScanError.h"
#include "SliceStack.h"
#include "VolumeMorphology.h"
#include "VoxelCube.h"

#include <FacetMath/VelPolygonArray.h>
#include <FacetMath/solids/PolyhedronDoctor.h>
#include <FacetMath/solids/PolyhedronIntersection.h>
#include <FacetMath/solids/PolyhedronSection.h>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>

namespace inclusionscan {

namespace {

// The threshold test is strictly greater, so a voxel of 60 still counts as empty and one of 61 as
// material.
constexpr int kMaterialThreshold = 60;
constexpr int kMargin = 5;            // R
constexpr int kGrowth = 2 * kMargin;  // the cavities grow by balls of 2R
constexpr int kReach = 4 * kMargin;   // the distance search of the outer margin
// Repeats after the first growth: with three growths of 10 voxels each, a cavity ends at most 30
// voxels from the seed it started from.
constexpr int kGrowthSteps = 2;
constexpr int kMedianAperture = 5;
constexpr double kTriangulatedAccuracy = 0.001;
// Below the legacy polyhedron record's 16-bit counts.
constexpr unsigned kElementLimit = 65535;

// The newline is joined to the text first, so the whole line goes out in one insertion.
void PrintLine(const std::string& line) { std::cout << line + "\n" << std::flush; }

// A slice that cannot be read is thrown rather than returned empty, so callers can combine the
// result with other masks without checking it.
cv::Mat LoadSlice(const CSliceStack& stack, int z)
{
    cv::Mat slice;
    if (!stack.Load(z, slice))
        INCLUSIONSCAN_THROW("CXRayStoneModeler - a parked slice cannot be read back");
    return slice;
}

// The section of the stone at plane z = slice, filled, in the sections' row order.
cv::Mat SectionMask(const vel::VelPolyhedron& stone, int z, int rows, int columns)
{
    vel::VelPolygon3Array contours;
    const bool cut = vel::intersectPolyhedronPlane(stone, vel::Plane3(vel::Vector3(0, 0, -1), z), contours);
    std::ostringstream line;
    line << "Contours count: " << contours.count << " resp = " << (cut ? 1 : 0);
    PrintLine(line.str());
    cv::Mat mask = cv::Mat::zeros(rows, columns, CV_8UC1);
    for (unsigned c = 0; c < contours.count; ++c) {
        const vel::VelPolygon3& contour = contours[c];
        // Rows run against the y axis: with 100 rows, a contour point at y = 30 lands in row 70.
        // Scan slices have to be flipped before they can be combined with this mask.
        std::vector<std::vector<cv::Point>> polygon(1);
        for (unsigned i = 0; i < contour.count; ++i)
            polygon[0].emplace_back(static_cast<int>(contour.points[i].x),
                                    static_cast<int>(static_cast<double>(rows) - contour.points[i].y));
        // Each contour is filled by itself, so a contour lying inside another one adds to the mask
        // and does not cut a hole. A plane that misses the stone gives an all-zero mask.
        cv::fillPoly(mask, polygon, cv::Scalar(255), cv::LINE_8);
    }
    return mask;
}

// Empty voxels of the slice joined through empty voxels to its border. The
// fill starts in a frame around the slice, so a stone touching one corner
// does not hide the openings along the rest of the border.
cv::Mat OpenEmpty(const cv::Mat& material)
{
    cv::Mat framed;
    cv::copyMakeBorder(material, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::floodFill(framed, cv::Point(0, 0), cv::Scalar(255), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    const cv::Mat filled = framed(cv::Rect(1, 1, material.cols, material.rows));
    // Flooded voxels are now 255 like the material, so only enclosed empty voxels are still 0 in
    // the filled slice. Inverting it and adding the material makes those enclosed voxels solid,
    // and the last inversion leaves 255 just for empty voxels that the flood reached. The flood is
    // 4-connected, so a gap that is joined only across a corner stays closed.
    const cv::Mat solid = material | ~filled;
    return ~solid;
}

void PrintCounts(const char* title, const vel::VelPolyhedron& p)
{
    std::ostringstream line;
    line << title << " - vertices: " << p.nVertexes << " facets: " << p.nFaces << " bones: " << p.nEdges;
    PrintLine(line.str());
}

}  // namespace

// Reduces a copy of the input to a diagonal matrix while applying the same row operations to an
// identity matrix. Since the work is done on copies, in and out may be the same array.
bool InvertMatrix4(const double in[16], double out[16])
{
    double a[4][4], b[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = in[4 * i + j];
            b[i][j] = i == j ? 1.0 : 0.0;
        }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        // The negated comparison also catches a NaN pivot, which a plain "less or equal" test
        // would let through.
        if (!(std::fabs(a[pivot][column]) > 1e-300)) {
            for (int i = 0; i < 16; ++i)
                out[i] = 0.0;
            return false;
        }
        std::swap(a[pivot], a[column]);
        std::swap(b[pivot], b[column]);
        for (int row = 0; row < 4; ++row) {
            // Rows above the pivot are cleared as well as those below, so no back substitution is
            // needed and the division by the diagonal at the end completes the inverse.
            if (row == column)
                continue;
            const double f = a[row][column] / a[column][column];
            for (int k = 0; k < 4; ++k) {
                a[row][k] -= f * a[column][k];
                b[row][k] -= f * b[column][k];
            }
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = b[i][j] / a[i][i];
    return true;
}

// The product is built in a local array, so out may be the same array as a or b.
void MultiplyMatrix4(const double a[16], const double b[16], double out[16])
{
    double product[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * i + k] * b[4 * k + j];
            product[4 * i + j] = sum;
        }
    std::copy(product, product + 16, out);
}

CXRayStoneModeler::CXRayStoneModeler(std::string libraryFolder) : m_libraryFolder(std::move(libraryFolder))
{
    // Indices 0, 5, 10 and 15 are the diagonal, so the transform is the identity until
    // SetTransform is called.
    for (int i = 0; i < 16; ++i)
        m_transform[i] = i % 5 == 0 ? 1.0 : 0.0;
}

CXRayStoneModeler::~CXRayStoneModeler() = default;

int CXRayStoneModeler::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IXRayStoneModeler;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

// A cube with a zero dimension is refused and the one set before stays in force. The cube is held
// weakly, so the caller has to keep it alive until Calculate has taken it.
bool CXRayStoneModeler::SetVoxelCube(InclusionScan::IVoxelCube* cube)
{
    try {
        QVL_RETURN_FALSE_IF_NULL(cube);
        for (std::size_t d = 0; d < 3; ++d)
            if (cube->GetVoxelsCount(d) == 0)
                return false;
        m_cube = cube;
        return true;
    } catch (...) {
        QVL_RETURN_FALSE_IF(true);
    }
    return false;
}

// Takes 16 values in row-major order. The matrix is applied on top of the cube's own basis, so it
// leads from the cube's space to that of the stone model.
bool CXRayStoneModeler::SetTransform(const double* matrix)
{
    if (matrix == nullptr)
        return false;
    std::copy(matrix, matrix + 16, m_transform);
    return true;
}

bool CXRayStoneModeler::SetStoneModel(InclusionScan::IPolyhedron* model)
{
    try {
        QVL_RETURN_FALSE_IF_NULL(model);
        // The copy is finished before it replaces the member, so a failure while copying leaves
        // the earlier stone model in place.
        auto copy = std::make_unique<vel::VelPolyhedron>();
        CopyPolyhedron(*model, *copy);
        m_stoneModel = std::move(copy);
        return true;
    } catch (...) {
        QVL_RETURN_FALSE_IF(true);
    }
    return false;
}

// Returns false both for a cancel and for a failure. When an input is missing it returns before
// anything is dropped, so the models of an earlier run survive that case only.
bool CXRayStoneModeler::Calculate()
{
    if (!m_stoneModel || !m_cube.Lock())
        return false;
    try {
        m_xrayModel.reset();
        m_refinedModel.reset();
        const bool finished = Run();
        // BuildModels normally frees this cube itself; after a cancel during detection it is still
        // held and has to go here.
        m_solidCube.Reset();
        if (!finished) {
            // A cancelled calculation leaves no half-made models behind.
            m_xrayModel.reset();
            m_refinedModel.reset();
        }
        return finished;
    } catch (...) {
        m_solidCube.Reset();
        m_xrayModel.reset();
        m_refinedModel.reset();
        QVL_RETURN_FALSE_IF(true);
    }
    return false;
}

bool CXRayStoneModeler::Run()
{
    qvl::Ref<InclusionScan::IVoxelCube> cube = m_cube.Lock();
    if (!cube)
        return false;
    qvl::Ref<vk::IProgressBar> bar = m_progressBar.Lock();

    // Step 1: the stone model in voxel space.
    double basis[16] = {};
    cube->GetVoxelCubeBasis(basis);
    double toModel[16], toVoxels[16];
    // The product maps voxel coordinates to model coordinates, so its inverse brings the stone
    // into the voxel grid, where one slice is one unit of z.
    MultiplyMatrix4(m_transform, basis, toModel);
    InvertMatrix4(toModel, toVoxels);
    // The transform works in place, so it gets a copy; BuildModels still needs the stone in its
    // own coordinates for the clipping.
    vel::VelPolyhedron stoneInVoxels(*m_stoneModel);
    TransformPolyhedron(stoneInVoxels, toVoxels);

    // Step 2: cavity detection; a cancel ends the calculation here.
    if (!DetectCavities(*cube, stoneInVoxels, bar.Get()))
        return false;
    // The scan is not read after detection, so the strong reference is given up before the
    // meshing, and the cube can be freed if its owner has let it go.
    cube.Reset();

    // Steps 3 and 4.
    return BuildModels(bar.Get());
}

// Works through the volume in phases and asks for a cancel after each long one. A false result
// means cancelled; failures are thrown. On success m_solidCube holds the solid in the scan's own
// row order.
bool CXRayStoneModeler::DetectCavities(InclusionScan::IVoxelCube& C, const vel::VelPolyhedron& stone,
                                       vk::IProgressBar* bar)
{
    const auto cancelled = [bar] { return bar != nullptr && bar->IsCanceled(); };
    const auto progress = [bar](int value) {
        if (bar != nullptr)
            bar->SetProgress(value);
    };
    if (bar != nullptr)
        bar->SetText("Detecting cavities...");
    progress(0);
    if (cancelled())
        return false;

    const int X = static_cast<int>(C.GetVoxelsCount(0));
    const int Y = static_cast<int>(C.GetVoxelsCount(1));
    const int Z = static_cast<int>(C.GetVoxelsCount(2));

    // Phase a: the filled sections of the stone model.
    qvl::Ref<CVoxelCube> stoneMask(new CVoxelCube(C));
    // A cancelled run still shows its stage as passed before the step ends.
    bool ran = RunOnSlicesPolled(
        0, Z, [&](int z) { WriteSlice(*stoneMask, z, SectionMask(stone, z, Y, X)); }, cancelled);
    progress(25);
    if (cancelled() || !ran)
        return false;

    // Phase b: the margins, parked on disk.
    CSliceStack innerStack, outerStack, stoneStack, openStack;
    {
        // The stone shrunk by kMargin marks voxels that lie deep enough to seed a cavity, and the
        // stone grown by kMargin bounds the outer margin used in phase e. Each helper cube lives
        // only in its own block, so the two are not in memory together.
        qvl::Ref<CVoxelCube> inner(new CVoxelCube(C));
        SphereMorphology(*stoneMask, true, kMargin, *inner);
        innerStack.StoreCube(*inner);
    }
    {
        qvl::Ref<CVoxelCube> outer(new CVoxelCube(C));
        SphereMorphology(*stoneMask, false, kMargin, *outer);
        outerStack.StoreCube(*outer);
    }
    stoneStack.StoreCube(*stoneMask);
    stoneMask.Reset();
    qvl::Ref<CVoxelCube> seeds(new CVoxelCube(C));

    // Phase c: the open-empty voxels, and those deep enough to seed a cavity.
    ran = RunOnSlicesPolled(
        0, Z,
        [&](int z) {
            cv::Mat scan = ReadSlice(C, z);
            // Brings the scan into the row order of SectionMask; without it the masks combined
            // below would be mirrored against each other.
            cv::flip(scan, scan, 0);
            cv::Mat material;
            cv::threshold(scan, material, kMaterialThreshold, 255, cv::THRESH_BINARY);
            // The flood runs over the full slice, because openness is judged from the slice
            // border, and the result is cut to the stone's section afterwards.
            const cv::Mat open = OpenEmpty(material) & LoadSlice(stoneStack, z);
            if (!openStack.Store(open, z))
                INCLUSIONSCAN_THROW("CXRayStoneModeler - a slice cannot be parked");
            // Empty space just under the model's surface gives no seed, so a thin gap between
            // model and scan does not become a cavity by itself.
            WriteSlice(*seeds, z, open & LoadSlice(innerStack, z));
        },
        cancelled);
    progress(50);
    if (cancelled() || !ran)
        return false;

    // Phase d: the cavities grow from their seeds through open-empty voxels.
    CSliceStack grownStack, cavityStack, zoneStack;
    std::vector<cv::Mat> cavitySlices(Z), otherEmptySlices(Z);
    {
        qvl::Ref<CVoxelCube> grown(new CVoxelCube(C));
        SphereMorphology(*seeds, false, kGrowth, *grown);
        for (int step = 0; step < kGrowthSteps; ++step) {
            // Grown voxels are cut back to open-empty ones before the next growth, so a ball is
            // never centred on material or outside the stone. Slice z depends only on slice z of
            // its inputs, so seeds can be overwritten while the slices are processed.
            RunOnSlices(0, Z, [&](int z) { WriteSlice(*seeds, z, LoadSlice(openStack, z) & ReadSlice(*grown, z)); });
            SphereMorphology(*seeds, false, kGrowth, *grown);
        }
        grownStack.StoreCube(*grown);
    }
    seeds.Reset();
    {
        qvl::Ref<CVoxelCube> cavity(new CVoxelCube(C));
        RunOnSlices(0, Z, [&](int z) {
            const cv::Mat open = LoadSlice(openStack, z);
            const cv::Mat mask = LoadSlice(grownStack, z) & open;
            WriteSlice(*cavity, z, mask);
            cavitySlices[z] = mask;
            // The cavity mask is a subset of the open voxels, so the exclusive or leaves the open
            // voxels that belong to no cavity.
            otherEmptySlices[z] = open ^ mask;
        });
        qvl::Ref<CVoxelCube> zone(new CVoxelCube(C));
        // The zone covers the surroundings of the cavities; the outer margin is decided voxel by
        // voxel there and taken whole elsewhere.
        SphereMorphology(*cavity, false, kGrowth, *zone);
        cavityStack.StoreCube(*cavity);
        zoneStack.StoreCube(*zone);
    }
    progress(75);
    if (cancelled())
        return false;

    // Phase e: the stone as the scan shows it, with a margin, without the cavities.
    const CNearestVoxelSearch nearestCavity(cavitySlices, kReach), nearestOtherEmpty(otherEmptySlices, kReach);
    // Kept in a member because BuildModels takes it over once this method has returned.
    m_solidCube = new CVoxelCube(C);
    ran = RunOnSlicesPolled(
        0, Z,
        [&](int z) {
            const cv::Mat b = LoadSlice(stoneStack, z), a = LoadSlice(outerStack, z);
            const cv::Mat c = LoadSlice(cavityStack, z), d = LoadSlice(zoneStack, z);
            // Here b is the stone, a the grown stone, c the cavities and d their zone. The result
            // is the stone plus its margin away from the cavities, less the cavities themselves.
            cv::Mat s = ((~d & a) | b) & ~c;
            for (int y = 0; y < Y; ++y)
                for (int x = 0; x < X; ++x) {
                    // Only margin voxels outside the stone and inside a cavity's zone go on; the
                    // formula above has set them to 0.
                    if (a.at<uchar>(y, x) == 0 || b.at<uchar>(y, x) != 0 || d.at<uchar>(y, x) == 0)
                        continue;
                    // The outer margin next to a cavity stays only where some
                    // other empty voxel is at least as near as the cavity.
                    const double v = nearestCavity.Distance(x, y, z);
                    const double w = nearestOtherEmpty.Distance(x, y, z);
                    // A distance below -0.5 is taken as nothing found within reach. With neither
                    // kind near, the voxel stays empty.
                    if (v < -0.5 && w < -0.5)
                        continue;
                    // With the cavity at 6 and other empty space at 4 the voxel is kept; with 4
                    // and 6 it is dropped, which opens the cavity through the margin. Equal
                    // distances keep it.
                    const bool keep = v < -0.5 || (w > -0.5 && w <= v);
                    s.at<uchar>(y, x) = keep ? 255 : 0;
                }
            // On a mask of 0 and 255 the median is a majority vote over 25 pixels, so specks and
            // one-pixel spikes vanish and the values stay binary.
            cv::medianBlur(s, s, kMedianAperture);
            // Undoes the flip made when the scan was read, so the solid lines up with the cube's
            // basis again.
            cv::flip(s, s, 0);
            WriteSlice(*m_solidCube, z, s);
            std::ostringstream line;
            line << "Final slice " << z << " processed!";
            PrintLine(line.str());
        },
        cancelled);
    progress(100);
    return !cancelled() && ran;
}

// Returns false only when the polygonising was cancelled; results that cannot be used are thrown.
// Both models are stored at the very end.
bool CXRayStoneModeler::BuildModels(vk::IProgressBar* bar)
{
    if (bar != nullptr) {
        bar->SetText("Polygonizing cavity model...");
        bar->SetProgress(0);
    }
    InclusionScan::IVoxelCube* binary = nullptr;
    // The solid holds 0 and 255, so a window from 128 to 255 selects exactly its set voxels.
    BinarizeVoxelCube(*m_solidCube, false, &binary, 128, 255, true);
    qvl::Ref<InclusionScan::IVoxelCube> mask = qvl::Ref<InclusionScan::IVoxelCube>::Adopt(binary);
    m_solidCube.Reset();
    const int slices = static_cast<int>(mask->GetVoxelsCount(2));
    bool stopped = false;
    CPolygonizer polygonizer(mask.Get(), ReportTo(bar, stopped));
    // The last slice is inclusive, hence the count less one, with a guard so that a count of zero
    // does not wrap round.
    polygonizer.SetSliceRange(0, static_cast<unsigned>(slices > 0 ? slices - 1 : 0));
    vel::VelPolyhedron surface;
    if (!polygonizer.Polygonize(surface))
        INCLUSIONSCAN_THROW("CXRayStoneModeler::Calculate - the solid cube cannot be polygonised");
    // Tested before the face count, so that a cancelled run is not reported as a scan without a
    // stone.
    if (stopped)
        return false;
    if (surface.nFaces == 0)
        INCLUSIONSCAN_THROW("CXRayStoneModeler::Calculate - the scan shows no stone inside the model");

    if (bar != nullptr) {
        bar->SetText("Simplifying cavity model...");
        bar->SetProgress(0);
    }
    auto xray = std::make_unique<vel::VelPolyhedron>(surface);
    SetCurrentProgressBar(bar);
    // The element limit keeps the mesh within what the 16-bit intersection below accepts. It runs
    // before the transform, so the accuracy is measured in the cube's space and not in that of the
    // stone model.
    CVelPolyhedronSimplifier::SimplifyBelow(*xray, m_accuracy, kElementLimit, bar, false, m_libraryFolder);
    TransformPolyhedron(*xray, m_transform);
    xray->initEdges();

    vel::VelPolyhedron clipped, doctored;
    if (!vel::intersectPolyhedrons(*xray, *m_stoneModel, clipped)) {
        // The intersection works with 16-bit indices: its empty result would read as a
        // stone that the scan does not meet.
        std::ostringstream why;
        why << "CXRayStoneModeler::BuildModels - the X-ray model (" << xray->nVertexes << " vertices, " << xray->nFaces
            << " facets) cannot be clipped by the stone model (" << m_stoneModel->nVertexes << " vertices, "
            << m_stoneModel->nFaces << " facets): ";
        // Indices of 16 bits run from 0 to 65535, so 65536 elements still fit. If both inputs fit,
        // the message blames the size of the result instead.
        const auto fits = [](const vel::VelPolyhedron& p) { return p.nVertexes <= 65536 && p.nFaces <= 65536; };
        if (!fits(*xray) || !fits(*m_stoneModel))
            why << "the intersection takes models of at most 65536 vertices and 65536 facets";
        else
            why << "their common solid has more than 65535 vertices, facets or bones";
        INCLUSIONSCAN_THROW(why.str());
    }
    vel::doctorPolyhedron(clipped, doctored);
    vel::VelPolyhedron triangulated;
    if (!TriangulatePolyhedron(doctored, triangulated))
        PrintLine("Warning: model is not triangulated!!! - may be some problems during saving model");
    PrintCounts("Model after triangulation", triangulated);
    CVelPolyhedronSimplifier::SimplifyModel(triangulated, kTriangulatedAccuracy, m_libraryFolder);
    PrintCounts("Model after simplification", triangulated);
    // The X-ray model is kept as it was before clipping; only the refined one has been cut by the
    // stone model.
    m_xrayModel = std::move(xray);
    m_refinedModel = std::make_unique<vel::VelPolyhedron>(triangulated);
    return true;
}

// Each call hands out a new object built from the stored model. With no model of that kind, or an
// unknown kind, it returns false and leaves out untouched.
bool CXRayStoneModeler::GetModel(InclusionScan::IPolyhedron** out, int kind)
{
    try {
        if (out == nullptr)
            return false;
        const vel::VelPolyhedron* model = kind == kRefinedModel ? m_refinedModel.get()
                                          : kind == kXrayModel  ? m_xrayModel.get()
                                                                : nullptr;
        if (model == nullptr)
            return false;
        *out = new CBasicPolyhedron(*model);
        return true;
    } catch (...) {
        QVL_RETURN_FALSE_IF(true);
    }
    return false;
}

// The bar is held weakly; Run locks it once, so a bar set during a calculation is used from the
// next one on.
bool CXRayStoneModeler::SetProgressBar(vk::IProgressBar* bar)
{
    if (bar != m_progressBar.Get())
        m_progressBar = bar;
    return true;
}

// Read when the X-ray model is simplified; the refined model has its own fixed accuracy.
bool CXRayStoneModeler::SetSimplificationAccuracy(double accuracy)
{
    m_accuracy = accuracy;
    return true;
}

}  // namespace inclusionscan
