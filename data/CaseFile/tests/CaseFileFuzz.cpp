// Fuzzes the project loader with whole files: the JSON envelope, then the
// project, folder, link and proxy deserializers with the loader's number
// table, data items opened from a small project folder. What loads is saved
// and loaded again, and a second save must give the first one's text, so
// nothing read is lost or renumbered on the way.
#include "FuzzScratchFolder.h"
#include "CaseFileWiring.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace casefiletest;
namespace fs = std::filesystem;

namespace {

// Kept for the whole run; only its folder is removed at exit, after the
// objects that may still name files in it.
struct Setup {
    Wiring wiring;
    fs::path folder;

    Setup()
    {
        folder = qvltest::MakeFuzzScratchFolder("casefile-fuzz");
        // Data files that documents may name.
        // The project files themselves exist from the start, so that a
        // document naming them finds them on both loads alike.
        for (const char* name : {"proj/a.dat", "proj/raw/b.jpg", "proj/raw/c.jpg", "models/gem.osgb",
                                 "proj/input.qvlprj", "proj/first.qvlprj", "proj/second.qvlprj"}) {
            fs::create_directories((folder / name).parent_path());
            std::ofstream(folder / name) << "data\n";
        }
    }
};

std::string Read(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The project, or null.
Ref<vk::ICaseFile> Load(const fs::path& path)
{
    Ref<vk::ICaseFile> project;
    if (Instance<CCaseFileLoader>()->LoadProject(path.c_str(), nullptr, project.OutParam()) < 0)
        project.Reset();
    return project;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup;
    const fs::path input = setup->folder / "proj" / "input.qvlprj";
    const fs::path first = setup->folder / "proj" / "first.qvlprj";
    const fs::path second = setup->folder / "proj" / "second.qvlprj";
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    setup->wiring.logger->entries.clear();
    setup->wiring.hub->loads.clear();
    setup->wiring.hub->multiLoads.clear();

    Ref<vk::ICaseFile> project = Load(input);
    if (!project)
        return 0;
    if (Instance<CCaseFileSaver>()->SaveProject(first.c_str(), project.Get()) < 0)
        return 0;
    project.Reset();
    Ref<vk::ICaseFile> again = Load(first);
    // A saved project loads again and saves to the same file: nothing it held
    // is lost or renumbered.
    if (!again)
        __builtin_trap();
    if (Instance<CCaseFileSaver>()->SaveProject(second.c_str(), again.Get()) < 0 || Read(first) != Read(second))
        __builtin_trap();
    return 0;
}
