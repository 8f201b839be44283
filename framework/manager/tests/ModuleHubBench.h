// What the tests that run the real ModuleHub over the fixture plug-ins
// share: a modules folder of their own, the journal of the probes and the
// lines that the manager reports through its log callback. The journal
// variable and the log callback belong to the whole process, so one bench
// lives at a time.
#pragma once

#include "ScratchFolder.h"
#include "fixtures/Probe.h"

#include <libmanager/LibManager.h>

#include <qvl/platform/Platform.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace managertest {

// A line as the log callback receives it: the level (0 info, 1 warning,
// 2 error) and the whole text, prefix and end of line included.
using LogLine = std::pair<int, std::string>;

// The full identifier of a fixture export or contract by its short name.
inline std::string FixtureId(const std::string& shortName)
{
    return managerprobe::kIdPrefix + shortName + managerprobe::kIdVersion;
}

// The contract of the greeter fixtures.
inline const std::string kGreeting = FixtureId("Greeting");

class ModuleHubBench {
public:
    ModuleHubBench() : m_scratch("modulehub")
    {
        std::filesystem::create_directories(Modules());
        ::setenv(managerprobe::kJournalVariable, JournalPath().c_str(), 1);
        libmanager::CLibManager::SetLogCallback(
            [this](int level, const std::string& text) { m_log.emplace_back(level, text); });
    }
    ~ModuleHubBench()
    {
        libmanager::CLibManager::SetLogCallback(nullptr);
        ::unsetenv(managerprobe::kJournalVariable);
    }
    ModuleHubBench(const ModuleHubBench&) = delete;
    ModuleHubBench& operator=(const ModuleHubBench&) = delete;

    // The folder the manager searches.
    std::filesystem::path Modules() const { return m_scratch / "modules"; }

    // Copies the fixture plug-in `name` into the modules folder, as
    // name.qvllib or under `as`; returns its path there.
    std::filesystem::path AddPlugin(const std::string& name, const std::string& as = "") const
    {
        const std::filesystem::path to = Modules() / (as.empty() ? name + ".qvllib" : as);
        std::filesystem::copy_file(std::filesystem::path(MODULEHUB_FIXTURE_DIR) / (name + ".qvllib"), to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }

    // A manager (the process's registered one, when no other exists) that
    // searches the modules folder.
    std::unique_ptr<libmanager::CLibManager> Manager() const
    {
        auto manager = std::make_unique<libmanager::CLibManager>();
        manager->SetModulesPath(Modules().string());
        return manager;
    }

    // The journal lines written since the last call.
    std::vector<std::string> TakeJournal() const
    {
        std::vector<std::string> lines;
        {
            std::ifstream in(JournalPath());
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        std::filesystem::remove(JournalPath());
        return lines;
    }

    // The log lines received since the last call.
    std::vector<LogLine> TakeLog() { return std::exchange(m_log, {}); }

private:
    std::string JournalPath() const { return (m_scratch / "journal.txt").string(); }

    qvltest::ScratchFolder m_scratch;
    std::vector<LogLine> m_log;
};

// The lines above info level.
inline std::vector<LogLine> Problems(const std::vector<LogLine>& log)
{
    std::vector<LogLine> problems;
    for (const LogLine& line : log)
        if (line.first != 0)
            problems.push_back(line);
    return problems;
}

// A module path as the manager's lines show it: relative to the folder of
// the running program when it lies below it, otherwise unchanged.
inline std::string Shown(const std::string& path)
{
    const std::string folder = qvl::platform::FolderOf(qvl::platform::ExecutablePath()) + "/";
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

// ModuleHub's own path, as the manager registers it.
inline std::string ModuleHubPath()
{
    void* library = ::dlopen("libModuleHub.so", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return std::string();
    const void* entry = ::dlsym(library, "GetExport");
    ::dlclose(library);
    return entry != nullptr ? qvl::platform::ModulePath(entry) : std::string();
}

}  // namespace managertest
