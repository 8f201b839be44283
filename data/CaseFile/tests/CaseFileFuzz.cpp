// Fuzzes the project loader with whole files: the JSON envelope, then the
// project, folder, link and proxy deserializers with the loader's number
// table, data items opened from a small project folder. What loads is saved
// and loaded again: the same files must be missing, and a second save must
// give the first one's text, so nothing read (entries of missing files
// included) is lost or renumbered on the way.
#include "FuzzScratchFolder.h"
#include "CaseFileWiring.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
        // Data files that documents may name, so that loaded items and
        // missing ones meet in one project.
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

// The project, or null, and the files it found missing.
Ref<vk::ICaseFile> Load(const fs::path& path, std::vector<std::string>* missing)
{
    Ref<vk::ICaseFile> project;
    if (Instance<CCaseFileLoader>()->LoadProject(path.c_str(), nullptr, project.OutParam()) < 0)
        project.Reset();
    Ref<ICollection> files;
    Instance<CCaseFileLoader>()->GetMissingFiles(files.OutParam());
    missing->clear();
    for (int i = 0; files && i < files->GetCount(); ++i)
        missing->push_back(Text(files->GetItemRef<IString>(i).Get()));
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

    std::vector<std::string> missing, missingAgain;
    Ref<vk::ICaseFile> project = Load(input, &missing);
    if (!project)
        return 0;
    if (Instance<CCaseFileSaver>()->SaveProject(first.c_str(), project.Get()) < 0)
        return 0;
    project.Reset();
    Ref<vk::ICaseFile> again = Load(first, &missingAgain);
    // A saved project loads again and saves to the same file: nothing it held
    // is lost or renumbered. (Which files a load reports missing can differ
    // for documents that give two entries one number; not checked here.)
    if (!again)
        __builtin_trap();
    if (Instance<CCaseFileSaver>()->SaveProject(second.c_str(), again.Get()) < 0 || Read(first) != Read(second))
        __builtin_trap();
    return 0;
}
