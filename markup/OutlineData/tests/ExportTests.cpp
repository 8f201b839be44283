// The plug-in library as the component manager meets it: its four exports
// by identifier, each the holder of its own imports.
#include "MarkupWiring.h"

#include <vk/IContour2dData.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISerializer.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using GetExportFunction = int (*)(const char*, qvl::IObject**);

// Returns null on failure, with the reason already recorded as a test failure, so callers must
// assert before calling through the pointer. The library handle is not closed, which keeps the
// function and the objects it hands out usable after this returns.
GetExportFunction LoadGetExport()
{
    const char* bin = std::getenv("QVL_BIN_DIR");
    const std::string plugin = std::string(bin != nullptr ? bin : "") + "/plugins/OutlineData.qvllib";
    // RTLD_NOW resolves the symbols at load, so a missing one shows up here and not in the middle
    // of a test.
    void* library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(nullptr, library) << dlerror();
    // The null check matters: on Linux a null handle means the default search scope, and dlsym
    // could then find a symbol of that name elsewhere in the process.
    return library != nullptr ? reinterpret_cast<GetExportFunction>(dlsym(library, "GetExport")) : nullptr;
}

TEST(OutlineDataExports, FourExportsAnsweringTheirInterfaces)
{
    GetExportFunction getExport = LoadGetExport();
    ASSERT_NE(nullptr, getExport);
    qvl::Ref<qvl::IObject> object;
    // An unknown identifier must fail and leave the reference empty; the known identifier below,
    // given no place for the result, fails with the same -1.
    EXPECT_EQ(-1, getExport("com.velquor.vk.Unknown/1.0", object.OutParam()));
    EXPECT_FALSE(object);
    EXPECT_EQ(-1, getExport("com.velquor.vk.COutlineDataFactory/1.0", nullptr));

    ASSERT_EQ(0, getExport("com.velquor.vk.COutlineDataFactory/1.0", object.OutParam()));
    EXPECT_TRUE(qvl::QueryRef<qvl::IQVLPlugin>(object.Get()));
    EXPECT_TRUE(qvl::QueryRef<qvl::IDeserializable>(object.Get()));
    for (const char* id : {"com.velquor.vk.C2dContourContainerFactory/1.0", "com.velquor.vk.C2dContourFactory/1.0",
                           "com.velquor.vk.C2dPointFArrayFactory/1.0"}) {
        qvl::Ref<qvl::IObject> deserializer;
        ASSERT_EQ(0, getExport(id, deserializer.OutParam())) << id;
        EXPECT_TRUE(qvl::QueryRef<qvl::IDeserializable>(deserializer.Get())) << id;
        EXPECT_TRUE(qvl::QueryRef<qvl::IImportsContainer>(deserializer.Get())) << id;
        // Only the data factory answers as a plug-in; the other three serve reading alone and must
        // not be taken for one.
        EXPECT_FALSE(qvl::QueryRef<qvl::IQVLPlugin>(deserializer.Get())) << id;
    }
    qvl::Ref<qvl::IObject> again;
    // Counted while the second reference is still empty, so the difference of one measured below
    // is exactly the reference that the second call hands out.
    const int32_t before = object->GetRefCount();
    ASSERT_EQ(0, getExport("com.velquor.vk.COutlineDataFactory/1.0", again.OutParam()));
    EXPECT_EQ(object.Get(), again.Get());
    EXPECT_EQ(before + 1, object->GetRefCount()) << "each call adds one reference";
}

// Each export writes the format that its manifest entry names, so that the
// reader finds it again by that name.
TEST(OutlineDataExports, EachFormatIsTheOneItsManifestNames)
{
    markuptest::WireMarkup();
    const char* source = std::getenv("QVL_SOURCE_DIR");
    std::ifstream file(std::string(source != nullptr ? source : ".") + "/markup/OutlineData/manifest.xml");
    const std::string manifest((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(manifest.empty());
    // These instances come from the test program, not from the loaded library. The array holds
    // bare pointers, so it relies on the instances outliving the temporaries they are taken from.
    const std::pair<const char*, qvl::IDeserializable*> exports[] = {
        {"com.velquor.vk.COutlineDataFactory/1.0", datatest::Instance<COutlineDataFactory>().Get()},
        {"com.velquor.vk.C2dContourContainerFactory/1.0", datatest::Instance<C2dContourContainerFactory>().Get()},
        {"com.velquor.vk.C2dContourFactory/1.0", datatest::Instance<C2dContourFactory>().Get()},
        {"com.velquor.vk.C2dPointFArrayFactory/1.0", datatest::Instance<C2dPointFArrayFactory>().Get()},
    };
    for (const auto& entry : exports) {
        const size_t id = manifest.find(std::string("<id>") + entry.first + "</id>");
        ASSERT_NE(std::string::npos, id) << entry.first;
        // The search starts at the entry's id, so it takes the first format after it; in the
        // manifest the format must therefore follow the id. The 7 skips the tag "<serid>" itself.
        const size_t from = manifest.find("<serid>", id) + 7;
        const std::string serid = manifest.substr(from, manifest.find("</serid>", from) - from);
        qvl::Ref<qvl::IString> format;
        ASSERT_EQ(0, entry.second->GetFormatId(format.OutParam())) << entry.first;
        EXPECT_EQ(serid, format->GetString()) << entry.first;
    }
}

}  // namespace
