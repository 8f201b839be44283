/*
 * Loads a library into a local holder and keeps it only once loading has worked, so that the held
 * module and its name change together; Unload lets go of both.
 */
#include "DynamicLibrary.h"

bool CDynamicLibrary::Load(const std::string& name)
{
    if (name.empty())
        return false;
    if (m_module)
        Unload();
    const std::size_t slash = name.find_last_of('/');
    // The path "libs/a.so" splits into the folder "libs" and the file "a.so".
    auto module = slash == std::string::npos
                      ? std::make_unique<qvl::CNamedLibrary>(qvl::CNamedLibrary::ProgramFolder(), name)
                      : std::make_unique<qvl::CNamedLibrary>(name.substr(0, slash), name.substr(slash + 1));
    if (!module->Load())
        return false;
    m_module = std::move(module);
    m_name = name;
    return true;
}

bool CDynamicLibrary::Unload()
{
    if (m_module && !m_module->Unload())
        return false;
    m_module.reset();
    m_name.clear();
    return true;
}
