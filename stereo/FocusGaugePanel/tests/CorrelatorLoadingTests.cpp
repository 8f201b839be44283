// The sharpness panel links the Correlator plug-in for its plain exports, and
// the component manager loads the same file as a plug-in of its own. Whichever
// comes first, the process holds one Correlator, found beside the panel in the
// plug-in folder: one export table with one disparity measurer, whichever road
// leads to it. Each order runs in a process of its own, and this program links
// neither plug-in, so that nothing is loaded before the order begins.
#include <qvl/interfaces/IObject.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

namespace {

using GetExportFunction = int (*)(const char*, qvl::IObject**);

// As the component manager loads a module.
constexpr int kManagerFlags = RTLD_NOW | RTLD_LOCAL;
constexpr const char* kMeasurerId = "com.velquor.vk.CDisparityMeasurer/1.0";
constexpr const char* kPanelId = "com.velquor.vk.CSharpnessMeasurePlugin/1.0";

std::string PluginFolder()
{
    const char* bin = std::getenv("QVL_BIN_DIR");
    return std::string(bin != nullptr ? bin : ".") + "/plugins";
}

std::string RealPath(const std::string& path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : std::string();
}

// The paths of the loaded objects whose file is named `name`.
std::vector<std::string> Loaded(const std::string& name)
{
    struct SSearch {
        std::string name;
        std::vector<std::string> paths;
    } search{"/" + name, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<SSearch*>(data);
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.size() >= s->name.size() &&
                path.compare(path.size() - s->name.size(), s->name.size(), s->name) == 0)
                s->paths.push_back(path);
            return 0;
        },
        &search);
    return search.paths;
}

// The object that the export table behind `handle` holds under `id`, with a
// reference for the caller; null when there is none.
qvl::IObject* Export(void* handle, const char* id)
{
    auto getExport = reinterpret_cast<GetExportFunction>(::dlsym(handle, "GetExport"));
    qvl::IObject* object = nullptr;
    if (getExport == nullptr || getExport(id, &object) != 0)
        return nullptr;
    return object;
}

// Loads the Correlator as the component manager does and the panel, in the
// order asked for; then ends the process with 0 when there is one Correlator
// in it that both roads lead to, or with 1 after telling on standard error
// what differed.
[[noreturn]] void LoadBothAndCompare(bool managerFirst)
{
    int failures = 0;
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        ++failures;
    };
    const std::string folder = PluginFolder();
    // The manager's path is spelled apart from the one by which the panel's
    // dependency is found, so that only the file itself can tell the dynamic
    // loader that the two are one.
    const std::string managerPath = folder + "/../plugins/Correlator.qvllib";
    const std::string panelPath = folder + "/FocusGaugePanel.qvllib";
    void* correlator = nullptr;
    void* panel = nullptr;
    auto loadCorrelator = [&] {
        correlator = ::dlopen(managerPath.c_str(), kManagerFlags);
        if (correlator == nullptr)
            fail(std::string("the manager's road: ") + ::dlerror());
    };
    auto loadPanel = [&] {
        panel = ::dlopen(panelPath.c_str(), kManagerFlags);
        if (panel == nullptr)
            fail(std::string("the panel: ") + ::dlerror());
    };
    if (managerFirst) {
        loadCorrelator();
        loadPanel();
    } else {
        loadPanel();
        if (Loaded("Correlator.qvllib").size() != 1)
            fail("the panel did not bring the Correlator in with it");
        loadCorrelator();
    }
    if (correlator == nullptr || panel == nullptr)
        std::exit(1);

    const std::vector<std::string> copies = Loaded("Correlator.qvllib");
    if (copies.size() != 1)
        fail("Correlator.qvllib is loaded " + std::to_string(copies.size()) + " times");

    // The panel's road: the Correlator that the panel's own symbols bind to.
    void* linked = ::dlsym(panel, "CreatePoints");
    Dl_info where{};
    if (linked == nullptr || ::dladdr(linked, &where) == 0 || where.dli_fname == nullptr) {
        fail("the panel reaches no CreatePoints");
        std::exit(1);
    }
    if (linked != ::dlsym(correlator, "CreatePoints"))
        fail("the panel's CreatePoints is not the manager's Correlator's");
    if (RealPath(where.dli_fname) != RealPath(folder + "/Correlator.qvllib"))
        fail(std::string("the panel found its Correlator at ") + where.dli_fname);
    void* dependency = ::dlopen(where.dli_fname, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (dependency == nullptr) {
        fail("the panel's Correlator has no handle of its own");
        std::exit(1);
    }

    // One export table: the measurer is the same object down both roads.
    qvl::IObject* byManager = Export(correlator, kMeasurerId);
    qvl::IObject* byPanel = Export(dependency, kMeasurerId);
    if (byManager == nullptr || byPanel == nullptr)
        fail("a road finds no disparity measurer");
    else if (byManager != byPanel)
        fail("the two roads find two disparity measurers");
    // The panel keeps its own export table.
    qvl::IObject* panelObject = Export(panel, kPanelId);
    if (panelObject == nullptr)
        fail("the panel does not export its plug-in");
    if (Export(panel, kMeasurerId) != nullptr)
        fail("the panel's export table holds the Correlator's measurer");
    for (qvl::IObject* object : {byManager, byPanel, panelObject})
        if (object != nullptr)
            object->Release();
    std::fflush(stderr);
    std::exit(failures == 0 ? 0 : 1);
}

TEST(CorrelatorLoading, TheManagerFirstThenThePanelShareOneCorrelator)
{
    EXPECT_EXIT(LoadBothAndCompare(true), ::testing::ExitedWithCode(0), "");
}

TEST(CorrelatorLoading, ThePanelFirstThenTheManagerShareOneCorrelator)
{
    EXPECT_EXIT(LoadBothAndCompare(false), ::testing::ExitedWithCode(0), "");
}

}  // namespace
