// ShellFrame as the component manager sees it: loaded by path, asked for its
// exports by identifier.
#include <ExportChecks.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

#include <dlfcn.h>

#include <string>

namespace {

// Loading is checked before the exports are: the handle and the text printed by the load come
// first, then each identifier is looked up through that handle. The count in the name is that of
// the first list below.
TEST(ShellFrameModule, HandsOutItsThirteenExportsAndNothingElse)
{
    const std::string path = std::string(QVL_PLUGIN_DIR) + "/ShellFrame.qvllib";
    ::testing::internal::CaptureStdout();
    // RTLD_NOW resolves undefined functions during the load, so a missing one gives a null handle
    // here instead of failing at some later call. RTLD_LOCAL keeps the library's symbols out of
    // the global scope.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The capture ends before the first ASSERT, which returns from the test on failure and would
    // otherwise leave stdout captured.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(printed, "PlugDLL created\n") << "one registry for every export";
    // The second list holds near misses of the last export: a lower minor version, another major
    // version, the name in lower case, and an empty identifier.
    qvltest::ExpectOneObjectPerExport(
        handle,
        {"com.velquor.vk.client.C3DModelDataViewLayerStateFactory/2.0", "com.velquor.vk.server.CApplicationClass/1.3",
         "com.velquor.vk.COSGRendererFactory/1.0", "com.velquor.vk.COSGRendererGUI/1.0",
         "com.velquor.vk.client.COSGRendererStateFactory/1.0", "com.velquor.vk.client.CViewTabStateFactory/1.0",
         "com.velquor.vk.client.CDataViewStateFactory/1.0", "com.velquor.vk.CDragDropDataFactory/1.0",
         "com.velquor.vk.CLinkedDataViewBuilder/1.0", "com.velquor.vk.client.CPictureDataViewLayerStateFactory/1.0",
         "com.velquor.vk.client.CMicroscopeDataViewLayerStateFactory/1.0",
         "com.velquor.vk.client.CStereoPictureDataViewLayerStateFactory/1.0", "com.velquor.vk.client.ViewTabsArea/1.4"},
        {"com.velquor.vk.client.ViewTabsArea/1.3", "com.velquor.vk.client.ViewTabsArea/2.4",
         "com.velquor.vk.client.viewtabsarea/1.4", ""});
}

// The library's resources come with it: the style sheets and the main
// window's images, among them those that other plug-ins show (the layer
// panel's up, down and delete buttons).
TEST(ShellFrameModule, RegistersTheImagesThatThePlugInsShowWhenLoaded)
{
    const std::string path = std::string(QVL_PLUGIN_DIR) + "/ShellFrame.qvllib";
    ::testing::internal::CaptureStdout();
    // Neither test closes its handle. If the other test ran first in this process, this call finds
    // the library already loaded and its initializers do not run again, so the printed text is
    // dropped unchecked.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_TRUE(QFile::exists(":/qdarkstyle/normal"));
    EXPECT_TRUE(QFile::exists(":/qdarkstyle/bold"));
    for (const char* name : {"up.png", "down.png", "delete.png", "panel_general.png", "orange_circle3.png",
                             "orange_circle3_empty.png", "renderer/points.png"}) {
        const QString image = QString(":/VKServerMainFrame/Resources/") + name;
        // A null image means that the file is absent or cannot be decoded, so this asks more than
        // the exists checks above.
        EXPECT_FALSE(QImage(image).isNull()) << name;
    }
}

}  // namespace
