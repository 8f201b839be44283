// FacetDesk laid out as an installation in a scratch folder, for tests and
// benchmarks that run the real program. Nothing is a symbolic link: the
// program looks for its modules beside its own real path, which a symbolic
// link would send back to the build's folder. The build's programs,
// libraries and plug-ins are hard links where the scratch folder is on the
// same file system, as it is below the build: a test run lays out some
// ninety installations in each of its builds, each of 125 MB, and of 800 MB
// under AddressSanitizer, where a copy took more than a second of the
// processor and all of them 70 GB written. Neither the program nor a test
// writes into one of them in place; what is put in a file's place goes to a
// file of its own.
#pragma once

#include "ShellAndFiles.h"
#include "TimeScale.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qvltest {

// Runs a shell command that starts the program, catching what it prints on
// both streams (the command says 2>&1). Where the run ends with another
// status than `expected`, that output goes to this test's standard error as
// well: a test that asserts only on what the program reported, or on its
// status, would otherwise show nothing of why the program ended that way (a
// sanitizer's report, a crash, its time limit).
inline CommandResult RunProgram(const std::string& command, int expected = 0)
{
    CommandResult result = RunCommand(command);
    if (result.exitCode != expected) {
        std::fprintf(stderr,
                     "FacetDesk ended with status %d where %d was expected (wait status %d) in\n  %s\n"
                     "--- what it printed ---\n%s%s--- end of what it printed ---\n",
                     result.exitCode, expected, result.status, command.c_str(), result.output.c_str(),
                     result.output.empty() || result.output.back() == '\n' ? "" : "\n");
        std::fflush(stderr);
    }
    return result;
}

class Installation {
public:
    // The build's program folder: QVL_BIN_DIR as CTest sets it, or `fallback`.
    static std::filesystem::path BinDir(const char* fallback = ".")
    {
        const char* bin = std::getenv("QVL_BIN_DIR");
        return bin != nullptr ? bin : fallback;
    }

    // An installation at `root`, emptied first: the program, the component
    // manager and the platform layer, and an empty plugins folder.
    explicit Installation(std::filesystem::path root, std::filesystem::path bin = BinDir())
        : m_root(std::move(root)), m_bin(std::move(bin))
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "plugins");
        for (const char* file : {"FacetDesk", "libModuleHub.so", "libqvlplatform.so"})
            AddLibrary(file);
    }
    ~Installation() { std::filesystem::remove_all(m_root); }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // A file of the build's program folder, beside the program.
    void AddLibrary(const std::string& file) { Copy(m_bin / file, m_root / file); }
    // Every shared library of the build's program folder, beside the program.
    void AddAllLibraries()
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_bin))
            if (entry.is_regular_file() && entry.path().extension() == ".so")
                AddLibrary(entry.path().filename().string());
    }
    // A plug-in that the build made, by its name without .qvllib.
    void AddPlugin(const std::string& name)
    {
        Copy(m_bin / "plugins" / (name + ".qvllib"), m_root / "plugins" / (name + ".qvllib"));
    }
    // Every plug-in that the build made, its sub-folders included.
    void AddAllPlugins()
    {
        const std::filesystem::path from = m_bin / "plugins";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
            const std::filesystem::path to = m_root / "plugins" / entry.path().lexically_relative(from);
            if (entry.is_directory())
                std::filesystem::create_directories(to);
            else
                Copy(entry.path(), to);
        }
    }
    // A test plug-in from a fixture folder outside the build's program
    // folder; `as` names its file below plugins/ where given.
    void AddFixture(const std::filesystem::path& folder, const std::string& name, const std::string& as = "")
    {
        Copy(folder / (name + ".qvllib"), m_root / "plugins" / (as.empty() ? name + ".qvllib" : as));
    }
    // A text file below the installation, its folders made as needed.
    void Write(const std::string& relative, const std::string& text) const
    {
        std::filesystem::create_directories((m_root / relative).parent_path());
        std::filesystem::remove(m_root / relative);
        std::ofstream(m_root / relative) << text;
    }

    // A wiring file that names the one picture and magnifier implementation
    // where several plug-ins offer one, with `appValues` (<key> elements) for
    // the application's own settings where given.
    static std::string TestWiring(const std::string& appValues = "")
    {
        std::string wiring = R"(<?xml version="1.0"?>
<qvlconfig version="1">
  <Link>
    <contract>com.velquor.general.qvl.ImageContract/1.0</contract>
    <id>com.velquor.general.qvl.GenericImageImplementation/1.0</id>
  </Link>
  <Link>
    <contract>com.velquor.vk.LoupeManagerContract/1.0</contract>
    <id>com.velquor.vk.SimpleLoupeManager/1.0</id>
  </Link>
)";
        if (!appValues.empty())
            wiring += R"(  <Config>
    <id>com.velquor.vk.server.CApplicationClass/1.3</id>
    <values>
)" + appValues + R"(
    </values>
  </Config>
)";
        return wiring + "</qvlconfig>\n";
    }

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Program() const { return m_root / "FacetDesk"; }

    // The shell command that runs the program from the folder `from` with
    // the arguments, each quoted, and catches what it prints on both streams.
    std::string Command(const std::vector<std::string>& args = {}, const std::string& from = "/") const
    {
        std::string command = "cd '" + from + "' && '" + Program().string() + "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        return command + " 2>&1";
    }
    CommandResult Run(const std::vector<std::string>& args = {}, const std::string& from = "/", int expected = 0) const
    {
        return RunProgram(Command(args, from), expected);
    }
    // The words of `env` that keep the user's folders of a run of the
    // program below `root`, never the user's own: its settings in config/,
    // its cache in cache/ (the log folder with its crash reports, whatever
    // QVL_LOG_DIR the caller has) and its data in data/.
    static std::string FoldersBelow(const std::string& root)
    {
        return "XDG_CONFIG_HOME='" + root + "/config' XDG_CACHE_HOME='" + root + "/cache' XDG_DATA_HOME='" + root +
               "/data' QVL_LOG_DIR=";
    }
    // Runs the program from the installation's folder as an end-to-end test
    // does: its settings, cache and data below the installation
    // (FoldersBelow) and its temporary files in tmp/, never the user's;
    // `env` (NAME='value' words, which may name other folders) added
    // to its environment, `args` as they stand (quoted by the caller), and
    // ended after `seconds` (times FACETDESK_TEST_TIME_SCALE, which a sanitized
    // build's test run sets) so that a run that hangs cannot stall the tests;
    // `expected` is the status the test expects it to end with.
    CommandResult RunInside(const std::string& env, const std::string& args, int seconds, int expected = 0) const
    {
        seconds *= TimeScale();
        std::filesystem::create_directories(m_root / "config");
        std::filesystem::create_directories(m_root / "tmp");
        const std::string root = m_root.string();
        return RunProgram("cd '" + root + "' && env " + FoldersBelow(root) + " TMPDIR='" + root + "/tmp' " + env +
                              " timeout -k 5 " + std::to_string(seconds) + " ./FacetDesk " + args + " 2>&1",
                          expected);
    }

private:
    // The file at `from` put at `to`, whatever was there removed first: a
    // hard link to it where it is a program, a library or a plug-in (an
    // executable file) and the link can be made, a copy otherwise.
    static void Copy(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::filesystem::remove(to);
        std::error_code error;
        const std::filesystem::perms perms = std::filesystem::status(from).permissions();
        if ((perms & std::filesystem::perms::owner_exec) != std::filesystem::perms::none) {
            std::filesystem::create_hard_link(from, to, error);
            if (!error)
                return;
        }
        std::filesystem::copy_file(from, to);
    }

    std::filesystem::path m_root;
    std::filesystem::path m_bin;
};

}  // namespace qvltest
