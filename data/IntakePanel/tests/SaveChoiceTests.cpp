// What "Save" does with a selected item by its file name, its modified flag
// and the types its savers write: it writes, asks for a file, or says why not.
#include "FileMenuFixture.h"

namespace {

// Its own suite: the File-menu fixture of this file is a type of its own.
class SaveChoice : public FileMenu {};

TEST_F(SaveChoice, SaveWritesOnlyTypesItsSaversWriteAndSaysWhyOtherwise)
{
    struct Case {
        const char* label;
        std::vector<std::string> files;  // the item's file name, if any
        bool modified;
        const char* formats;  // the item's savers, "" for none
        CDataLoaderPlugin::SaveStep step;
    } cases[] = {
        {"changed image, saver writes its type",
         {"/d/a.jpg"},
         true,
         "JPEG (*.jpg *.jpeg)",
         CDataLoaderPlugin::SAVE_TO_FILE},
        {"type matched without regard to case", {"/d/A.JPG"}, true, "JPEG (*.jpg)", CDataLoaderPlugin::SAVE_TO_FILE},
        {"unchanged image", {"/d/a.jpg"}, false, "JPEG (*.jpg)", CDataLoaderPlugin::SAVE_SKIPPED},
        {"movie whose only saver writes frame sets",
         {"/d/clip.mp4"},
         true,
         "JPG file set (*.jpg)",
         CDataLoaderPlugin::SAVE_TYPE_NOT_WRITABLE},
        {"no saver at all", {"/d/a.png"}, true, "", CDataLoaderPlugin::SAVE_TYPE_NOT_WRITABLE},
        {"a file name without extension",
         {"/d/stone"},
         true,
         "JPEG (*.jpg)",
         CDataLoaderPlugin::SAVE_TYPE_NOT_WRITABLE},
        {"no file name yet", {}, true, "JPEG (*.jpg)", CDataLoaderPlugin::SAVE_ASK_PATH},
    };
    for (const Case& c : cases) {
        Ref<CTestHubInternal> lists(new CTestHubInternal());
        if (*c.formats != '\0')
            lists->savers = {Ref<qvl::IExportProxy>(new MetadataProxy(nullptr, {{"formats", c.formats}}))};
        Ref<CTestData> data(new CTestData("item", c.files));
        data->modified = c.modified;
        m_plugin->ApplySelectedData(data->Data(), lists.Get());
        std::string path;
        EXPECT_EQ(m_plugin->PlanSave(&path), c.step) << c.label;
        if (!c.files.empty()) {
            EXPECT_EQ(path, c.files.front()) << c.label;
        }
    }
}

}  // namespace
