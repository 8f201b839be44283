// The binding of the surface distance library for one calculation: the
// library, its station and one distance object, given back in reverse order
// when the loader goes out of scope. The library is loaded by absolute path
// from the program's folder only.
#pragma once

#include <ISurfaceStation.h>
#include <qvl/utils/NamedLibrary.h>

#include <memory>
#include <string>

namespace inclusionscan {

class CSurfaceLoader {
public:
    // Throws (the analysis's exception) when the library, its station or the
    // distance object cannot be had; whatever was bound is given back first.
    explicit CSurfaceLoader(const std::string& folder = ProgramFolder());
    virtual ~CSurfaceLoader();
    CSurfaceLoader(const CSurfaceLoader&) = delete;
    CSurfaceLoader& operator=(const CSurfaceLoader&) = delete;

    ISurfaceDistance64& Distance() { return *m_distance; }

    // The folder that holds the program's libraries: the parent of the
    // plug-ins folder this library was loaded from.
    static std::string ProgramFolder();
    static constexpr const char* kFileName = "libsurface.so";

private:
    void Unbind();

    std::unique_ptr<qvl::CNamedLibrary> m_library;
    ISSEStation* m_station = nullptr;
    ISurfaceDistance64* m_distance = nullptr;
};

}  // namespace inclusionscan
