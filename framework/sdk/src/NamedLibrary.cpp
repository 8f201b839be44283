/*
 * Loads one shared library from a fixed path and looks up its symbols. Symbol gives null until
 * Load has succeeded, and the handle is closed by Unload or the destructor.
 */
#include <qvl/utils/NamedLibrary.h>

#include <qvl/platform/Platform.h>

#include <dlfcn.h>

namespace qvl {

CNamedLibrary::CNamedLibrary(const std::string& folder, const std::string& fileName)
    : m_path(folder.empty() ? std::string() : folder + "/" + fileName)
{
}

CNamedLibrary::~CNamedLibrary()
{
    if (m_handle != nullptr)
        dlclose(m_handle);
}

bool CNamedLibrary::Load()
{
    if (m_handle != nullptr)
        return true;
    // dlopen would search the system's library folders for a name without a slash, so only an
    // absolute path gets through.
    if (m_path.empty() || m_path[0] != '/')
        return false;
    m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

bool CNamedLibrary::Unload()
{
    if (m_handle == nullptr)
        return true;
    // On failure the handle is kept, so the destructor tries again.
    if (dlclose(m_handle) != 0)
        return false;
    m_handle = nullptr;
    return true;
}

void* CNamedLibrary::Symbol(const char* name) const { return m_handle != nullptr ? dlsym(m_handle, name) : nullptr; }

std::string CNamedLibrary::ProgramFolder()
{
    const std::string program = qvl::platform::ExecutablePath();
    const size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

}  // namespace qvl
