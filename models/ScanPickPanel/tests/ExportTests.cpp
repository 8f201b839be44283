// Both volume panel plug-ins as the component manager meets them: the real
// libraries loaded from the program's plug-in folder, each exporting its one
// GUI plug-in object and nothing else.
#include <libmanager/Manifest.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IPlugin.h>
#include <vk/client/IPlugin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using GetExportFn = int (*)(const char*, qvl::IObject**);

// What one library is expected to declare. Both tests walk the same table: the manifest test uses
// all three fields, the loading test only the file and the id.
struct PanelLibrary {
    const char* file;
    const char* id;
    // The imports in manifest order, property and contract; none is optional
    // or many.
    std::vector<std::pair<std::string, std::string>> imports;
};
// Imports are compared index by index, so a manifest that lists the same ones in another order
// fails.
const PanelLibrary kLibraries[] = {
    {"VoxelOpacityPanel.qvllib",
     "com.velquor.grq.VoxelOpacityPanelPlugIn/1.0",
     {{"Application", "com.velquor.shellframe.IApplication/1.0"},
      {"Logger", "com.velquor.general.qvl.singletonlogger/1.0"},
      {"SpaceGenerator", "com.velquor.vk.SpaceGeneratorContract/1.0"}}},
    {"ScanPickPanel.qvllib",
     "com.velquor.grq.ScanPickPanelPlugIn/1.0",
     {{"Application", "com.velquor.shellframe.IApplication/1.0"},
      {"Logger", "com.velquor.general.qvl.singletonlogger/1.0"},
      {"StorageHosts", "com.velquor.vk.StorageHostsContract/1.0"}}},
};

}  // namespace

// The manifests that the component manager reads: one GUI plug-in export
// each, and every import required, so a missing provider stops the launch.
TEST(VolumePanelExports, EachManifestDeclaresItsExportAndRequiredImports)
{
    for (const PanelLibrary& library : kLibraries) {
        SCOPED_TRACE(library.file);
        std::string text;
        ASSERT_TRUE(libmanager::ReadManifestSection(
            std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/" + library.file, text));
        std::vector<std::shared_ptr<libmanager::ExportData>> exports;
        // The callback turns each parser warning into a test failure, even when the manifest as a
        // whole parses.
        ASSERT_TRUE(libmanager::ParseManifest(text, nullptr, exports,
                                              [](const std::string& warning) { ADD_FAILURE() << warning; }));
        // Has to stop the test on a mismatch, because the lines below read the first export. The
        // import count is asserted for the same reason before the loop indexes both lists.
        ASSERT_EQ(1u, exports.size());
        EXPECT_EQ("com.velquor.vk.GUIPluginContract/1.0", exports[0]->contract);
        EXPECT_EQ(library.id, exports[0]->id);
        ASSERT_EQ(library.imports.size(), exports[0]->imports.size());
        for (std::size_t i = 0; i < library.imports.size(); ++i) {
            const libmanager::ImportData& import = *exports[0]->imports[i];
            EXPECT_EQ(library.imports[i].first, import.property);
            EXPECT_EQ(library.imports[i].second, import.contract) << import.property;
            EXPECT_FALSE(import.optional) << import.property;
            EXPECT_FALSE(import.many) << import.property;
        }
    }
}

TEST(VolumePanelExports, EachLibraryExportsItsGUIPluginAndNothingElse)
{
    for (const PanelLibrary& library : kLibraries) {
        const std::string path = std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/" + library.file;
        // RTLD_NOW resolves the library's undefined symbols during loading, so a missing one fails
        // here with a message from dlerror instead of at some later call. RTLD_LOCAL keeps one
        // panel's symbols from satisfying those of the next library loaded.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        // The lookup is by the plain name, so the function must be exported unmangled, with the
        // signature of GetExportFn; the cast cannot check that.
        auto getExport = reinterpret_cast<GetExportFn>(dlsym(handle, "GetExport"));
        ASSERT_NE(getExport, nullptr) << library.file;

        qvl::IObject* object = nullptr;
        ASSERT_EQ(getExport(library.id, &object), 0) << library.file;
        qvl::Ref<qvl::IObject> plugin = qvl::Ref<qvl::IObject>::Adopt(object);
        EXPECT_TRUE(qvl::QueryRef<vk::client::IGUIPlugin>(plugin.Get())) << library.file;
        EXPECT_TRUE(qvl::QueryRef<qvl::IImportsContainer>(plugin.Get())) << library.file;
        void* other = nullptr;
        // The object answers for the GUI plug-in interface above but must refuse this id with -3
        // and hand out no pointer.
        EXPECT_EQ(plugin->QueryInterface("com.velquor.vk.client.IPlugin/1.0", &other), -3) << library.file;
        EXPECT_EQ(other, nullptr);

        // Starts as a non-null dummy that is never dereferenced. Were it null from the start, the
        // check below could not tell whether a failed request clears the output.
        qvl::IObject* none = reinterpret_cast<qvl::IObject*>(&other);
        EXPECT_EQ(getExport("com.velquor.grq.OtherPlugIn/1.0", &none), -1) << library.file;
        EXPECT_EQ(none, nullptr) << library.file;
        // A known id with nowhere to put the object gives the same -1 as an unknown id.
        EXPECT_EQ(getExport(library.id, nullptr), -1) << library.file;
        // Lets the object go while its library is still loaded; the handle is not closed, so the
        // code that destroys the object stays mapped.
        plugin.Reset();
    }
}
