// The scratch folder of a fuzzing run. A fuzzer ends through exit(), never
// through the destructors of a test, so the folder is made once, below the
// system's temporary folder, and removed with everything in it at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qvltest {

// The run's folder; empty until MakeFuzzScratchFolder has run.
inline std::filesystem::path& FuzzScratchFolder()
{
    static std::filesystem::path folder;
    return folder;
}

inline void RemoveFuzzScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(FuzzScratchFolder(), ignored);
}

// Makes the folder "<name>-XXXXXX" on the first call and returns it; a run
// that cannot make it stops at once.
inline const std::filesystem::path& MakeFuzzScratchFolder(const std::string& name)
{
    std::filesystem::path& folder = FuzzScratchFolder();
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        std::atexit(RemoveFuzzScratchFolder);
    }
    return folder;
}

}  // namespace qvltest
