#include "MeshSimplifier.h"

#include "InclusionPolyhedron.h"
#include "ScanError.h"
#include "SurfaceLoader.h"

#include <qvl/Result.h>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <system_error>

namespace inclusionscan {

namespace {

// The sources that the simplifier's exceptions and the container's check
// lines name, as their readers know them.
const char* const kSimplifierSource = "VelPolyhedronSimplifier.cpp";
const char* const kContainerSource = "CSimplygonContainer.cpp";

qvl::WeakRef<IProgressBar>& ProgressBarHolder()
{
    static qvl::WeakRef<IProgressBar> bar;
    return bar;
}

unsigned s_progressCounter = 0;

void ReportProgress()
{
    const unsigned before = s_progressCounter++;
    std::cout << "PelluxRP progress: " << before << std::endl;
    if (qvl::Ref<IProgressBar> bar = CurrentProgressBar())
        bar->SetProgress(static_cast<int>(s_progressCounter));
}

// A new identifier in its braced text form, upper-case hexadecimal.
std::string NewGuidText()
{
    std::random_device device;
    std::mt19937_64 random(static_cast<std::uint64_t>(device()) << 32 ^ device());
    const std::uint64_t high = random(), low = random();
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>(high >> 16 & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

}  // namespace

void SetCurrentProgressBar(IProgressBar* bar) { ProgressBarHolder() = bar; }

qvl::Ref<IProgressBar> CurrentProgressBar() { return ProgressBarHolder().Lock(); }

CSelfDestructingTempDir::CSelfDestructingTempDir()
{
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    const std::string path = (temporary / ("velquor-aux-" + NewGuidText())).string();
    // Private to this user: the reducer's work must not be readable by others.
    if (mkdir(path.c_str(), 0700) == 0)
        m_path = path;
}

CSelfDestructingTempDir::~CSelfDestructingTempDir()
{
    if (m_path.empty())
        return;
    try {
        boost::filesystem::remove_all(m_path);
    } catch (const boost::filesystem::filesystem_error& e) {
        std::cout << "Can't remove folder : " << m_path
                  << ", boost::filesystem::filesystem_error: e.code = " << e.code().category().name() << ":"
                  << e.code().value() << ", e.code.message = " << e.code().message() << std::endl;
    } catch (const boost::exception& e) {
        std::cout << "Can't remove folder : " << m_path << ", boost::exception: " << boost::diagnostic_information(e)
                  << std::endl;
    } catch (const std::exception& e) {
        std::cout << "Can't remove folder : " << m_path << ", std::exception: " << e.what() << std::endl;
    } catch (...) {
        std::cout << "Can't remove folder : " << m_path << ", common exception" << std::endl;
    }
    std::error_code error;
    if (std::filesystem::is_directory(m_path, error))
        std::cout << "Failed to remove temp directory in CSelfDestructingTempDir::~CSelfDestructingTempDir(), path: "
                  << m_path << std::endl;
}

int CSelfDestructingTempDir::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
}

CSimplygonContainer::CSimplygonContainer(std::string folder) : m_folder(std::move(folder)) {}

CSimplygonContainer::~CSimplygonContainer() { Unbind(); }

int CSimplygonContainer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
}

bool CSimplygonContainer::Initialize()
{
    Unbind();
    m_copies = new CSelfDestructingTempDir;
    const std::string copies = m_copies->GetPath();
    QVL_RETURN_FALSE_IF_AT(copies.empty(), kContainerSource, __LINE__);
    // The reducer and its companion are copied into a folder of their own and
    // the copy is loaded. They are taken only from the program's own folder:
    // a file of the same name in the working directory must never be loaded
    // in their place.
    const std::filesystem::path from = m_folder.empty() ? CSurfaceLoader::ProgramFolder() : m_folder;
    try {
        for (const char* name : {kFileName, kCompanionFileName})
            std::filesystem::copy_file(from / name, std::filesystem::path(copies) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    } catch (...) {
        return false;
    }
    m_library = std::make_unique<qvl::CNamedLibrary>(copies, kFileName);
    const void* loaded = m_library->Load() ? m_library.get() : nullptr;
    QVL_RETURN_FALSE_IF_NULL_AT(loaded, kContainerSource, __LINE__);
    auto make = reinterpret_cast<pellux::MakeStationFunction>(m_library->Symbol("MakeStation"));
    QVL_RETURN_FALSE_IF_NULL_AT(make, kContainerSource, __LINE__);
    m_station = make();
    QVL_RETURN_FALSE_IF_NULL_AT(m_station, kContainerSource, __LINE__);
    void* reducer = nullptr;
    QVL_RETURN_FALSE_IF_AT(!m_station->Query(&pellux::kReducerId, &reducer), kContainerSource, __LINE__);
    m_reducer = static_cast<pellux::ISimplygon*>(reducer);
    return true;
}

void CSimplygonContainer::Unbind()
{
    if (m_reducer != nullptr)
        m_reducer->Release();
    m_reducer = nullptr;
    if (m_station != nullptr)
        m_station->Release();
    m_station = nullptr;
    m_library.reset();
    m_copies = nullptr;
}

void CVelPolyhedronSimplifier::SimplifyModel(vel::VelPolyhedron& polyhedron, double accuracy)
{
    SimplifyModel(polyhedron, accuracy, std::string());
}

void CVelPolyhedronSimplifier::SimplifyModel(vel::VelPolyhedron& polyhedron, double accuracy, const std::string& folder)
{
    s_progressCounter = 0;
    qvl::Ref<CSimplygonContainer> container(new CSimplygonContainer(folder));
    if (!container->Initialize())
        INCLUSIONSCAN_THROW_AT(kSimplifierSource, "Cannot initialize CSimplygonContainer");
    pellux::ISimplygon* reducer = container->Reducer();
    if (reducer == nullptr)
        INCLUSIONSCAN_THROW_AT(
            kSimplifierSource,
            "CVelPolyhedronSimplifier::SimplifyModel - failed to create ISimplygon, probably PelluxRP.dll loading "
            "failure");

    std::vector<double> coordinates;
    coordinates.reserve(3 * static_cast<std::size_t>(polyhedron.nVertexes));
    for (unsigned i = 0; i < polyhedron.nVertexes; ++i) {
        const vel::Vector3& v = polyhedron.vertexes[i];
        coordinates.insert(coordinates.end(), {v.x, v.y, v.z});
    }
    std::vector<unsigned> indices;
    switch (SplitSides(polyhedron, indices)) {
    case SideSplit::BadProjection:
        INCLUSIONSCAN_THROW_AT(kSimplifierSource,
                               "CVelPolyhedronSimplifier::SimplifyModel - failed to triangulate model, bad projection");
    case SideSplit::TriangulationFailed:
        INCLUSIONSCAN_THROW_AT(
            kSimplifierSource,
            "CVelPolyhedronSimplifier::SimplifyModel - failed to triangulate model, vel::triangulate == false");
    case SideSplit::Done:
        break;
    }

    // From here on a failure leaves the caller's polyhedron empty.
    polyhedron.clear();
    if (reducer->CreateObject(static_cast<int>(coordinates.size() / 3), static_cast<int>(indices.size() / 3),
                              coordinates.data(), indices.data()) != 0)
        INCLUSIONSCAN_THROW_AT(kSimplifierSource,
                               "CVelPolyhedronSimplifier::SimplifyModel - simplification failed: CreateObject");
    if (reducer->ReducerInitialize(2, 1.0, &ReportProgress) != 0)
        INCLUSIONSCAN_THROW_AT(kSimplifierSource,
                               "CVelPolyhedronSimplifier::SimplifyModel - simplification failed: ReducerInitialize");
    if (reducer->Reduce(12, 0, accuracy) != 0)
        INCLUSIONSCAN_THROW_AT(kSimplifierSource,
                               "CVelPolyhedronSimplifier::SimplifyModel - simplification failed: Reduce");

    const int n = reducer->GetReducedVertexCount();
    const int m = reducer->GetReducedTriangleCount();
    if (n < 0 || m < 0)
        INCLUSIONSCAN_THROW_AT(kSimplifierSource,
                               "CVelPolyhedronSimplifier::SimplifyModel - simplification failed: Reduce");
    coordinates.assign(3 * static_cast<std::size_t>(n), 0.0);
    indices.assign(3 * static_cast<std::size_t>(m), 0u);
    reducer->GetReducedVertices(coordinates.data());
    reducer->GetReducedIndices(indices.data());

    vel::VelPolyhedron reduced;
    reduced.resizeVertexes(static_cast<unsigned>(n), false);
    for (int i = 0; i < n; ++i)
        reduced.vertexes[i] = vel::Vector3(coordinates[3 * i], coordinates[3 * i + 1], coordinates[3 * i + 2]);
    reduced.resizeFaces(static_cast<unsigned>(m), false);
    for (int t = 0; t < m; ++t) {
        vel::Face& face = reduced.faces[t];
        face.resize(3, false);
        for (int k = 0; k < 3; ++k) {
            const unsigned index = indices[3 * t + k];
            if (index >= static_cast<unsigned>(n))
                INCLUSIONSCAN_THROW_AT(kSimplifierSource,
                                       "CVelPolyhedronSimplifier::SimplifyModel - simplification failed: Reduce");
            face.index[k] = index;
        }
    }
    // A triangle the reduction squashed flat carries no surface and has no
    // plane. Kept, its unset plane turns the model's volume into NaN, so the
    // model could no longer be scaled to a weight.
    unsigned kept = 0;
    for (unsigned t = 0; t < reduced.nFaces; ++t) {
        reduced.faces[t].calcPlane(reduced.vertexes);
        if (reduced.faces[t].plane == vel::Plane3())
            continue;
        if (kept != t)
            vel::swap(reduced.faces[kept], reduced.faces[t]);
        ++kept;
    }
    reduced.resizeFaces(kept, true);
    reduced.initEdges();
    vel::swap(polyhedron, reduced);
}

double CVelPolyhedronSimplifier::SimplifyBelow(vel::VelPolyhedron& polyhedron, double accuracy, unsigned limit,
                                               IProgressBar* bar, bool fromOriginal, const std::string& folder)
{
    const vel::VelPolyhedron original = fromOriginal ? polyhedron : vel::VelPolyhedron();
    double x = accuracy;
    for (int pass = 0; pass < kMaxPasses; ++pass, x *= 2) {
        if (bar != nullptr) {
            std::ostringstream text;
            text << "Simplifying model with accuracy = " << x << " mm";
            bar->SetText(text.str().c_str());
            bar->SetProgress(0);
        }
        if (fromOriginal) {
            vel::VelPolyhedron pass = original;
            SimplifyModel(pass, x, folder);
            vel::swap(polyhedron, pass);
        } else {
            SimplifyModel(polyhedron, x, folder);
        }
        if (polyhedron.nVertexes < limit && polyhedron.nFaces < limit && polyhedron.nEdges < limit)
            return x;
    }
    INCLUSIONSCAN_THROW_AT(kSimplifierSource,
                           "CVelPolyhedronSimplifier::SimplifyBelow - the model does not come below the limit");
}

}  // namespace inclusionscan
