/*
 * Binds the library in steps: load it, make a station, then query the distance object from that
 * station. Each step needs the one before, and Unbind undoes them in reverse. The constructor and
 * the destructor share Unbind, so it copes with a partial binding.
 */
#include "SurfaceLoader.h"

#include "ScanError.h"

#include <qvl/platform/Platform.h>

namespace inclusionscan {

namespace {
// Only its address matters: it lies inside this module and so leads to the module's path.
const char s_marker = 0;
}

std::string CSurfaceLoader::ProgramFolder()
{
    std::string folder = qvl::platform::FolderOf(qvl::platform::ModulePath(&s_marker));
    const std::string plugins = "/plugins";
    // "/opt/app/plugins" becomes "/opt/app", while "/opt/app/myplugins" stays as it is because the
    // slash is part of the match.
    if (folder.size() > plugins.size() && folder.compare(folder.size() - plugins.size(), plugins.size(), plugins) == 0)
        folder = qvl::platform::FolderOf(folder);
    return folder;
}

CSurfaceLoader::CSurfaceLoader(const std::string& folder)
    : m_library(std::make_unique<qvl::CNamedLibrary>(folder, kFileName))
{
    if (!m_library->Load())
        INCLUSIONSCAN_THROW("Surface.dll not found!");
    auto make = reinterpret_cast<MakeStationFunction>(m_library->Symbol("MakeStation"));
    m_station = make != nullptr ? make() : nullptr;
    if (m_station == nullptr) {
        // A constructor that throws never reaches its destructor, so the raw pointers must be
        // released here.
        Unbind();
        INCLUSIONSCAN_THROW("Surface.dll - cannot make a station!");
    }
    void* object = nullptr;
    if (!m_station->Query(&kSurfaceDistanceId, &object)) {
        Unbind();
        INCLUSIONSCAN_THROW("Surface.dll - failed to query surface distance station interface!");
    }
    if (object == nullptr) {
        Unbind();
        INCLUSIONSCAN_THROW("Surface.dll - cannot create surface distance object!");
    }
    m_distance = static_cast<ISurfaceDistance64*>(object);
}

CSurfaceLoader::~CSurfaceLoader() { Unbind(); }

void CSurfaceLoader::Unbind()
{
    // Both objects are released before the library goes, since their code lives in it. Nulling the
    // pointers makes a second call harmless.
    if (m_distance != nullptr)
        m_distance->Release();
    m_distance = nullptr;
    if (m_station != nullptr)
        m_station->Release();
    m_station = nullptr;
    m_library.reset();
}

}  // namespace inclusionscan
