// A test's scratch folder: made fresh below the test program's own temporary
// folder (TEST_TMPDIR, which qvl_add_test sets inside the build folder) and
// removed with everything in it when the object goes, so that tests never
// share files with each other or with other checkouts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qvltest {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name = "scratch")
    {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / (name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make the scratch folder " + pattern);
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string String() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

}  // namespace qvltest
