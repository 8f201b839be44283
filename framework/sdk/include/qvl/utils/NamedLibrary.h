// A library loaded at run time: always by absolute path from one folder,
// never through the system's search, so that no other file of the same name
// can stand in for it.
#pragma once

#include <string>

namespace qvl {

class CNamedLibrary {
public:
    CNamedLibrary(const std::string& folder, const std::string& fileName);
    ~CNamedLibrary();
    CNamedLibrary(const CNamedLibrary&) = delete;
    CNamedLibrary& operator=(const CNamedLibrary&) = delete;

    // False when the file is missing or cannot be loaded.
    bool Load();
    // Frees the library: true when nothing was loaded or the platform let it
    // go; false when the platform refuses, the library staying loaded.
    bool Unload();
    void* Symbol(const char* name) const;
    const std::string& Path() const { return m_path; }

    // The folder of the running program.
    static std::string ProgramFolder();

private:
    std::string m_path;
    void* m_handle = nullptr;
};

}  // namespace qvl
