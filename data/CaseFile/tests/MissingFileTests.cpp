// Projects opened while some of their data files are missing: the user is
// told which, and the entries survive the next save unchanged.
#include "ProjectFileFixture.h"

#include <vector>

using namespace casefiletest;

namespace {

const char* const kCollection = "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0";

// A JSON string; the stored paths of other stations hold backslashes.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return quoted + "\"";
}

std::string Proxy(const std::string& name, int id, const std::vector<std::string>& paths, bool multiple = false)
{
    std::string text = "{\"serid\": \"com.velquor.vk.CDataProxyFormat/1.0\", \"name\": " + Quoted(name) +
                       ", \"id\": " + std::to_string(id) + ", \"multipleFiles\": " + (multiple ? "true" : "false");
    if (!multiple)
        return text + ", \"path\": " + Quoted(paths[0]) + "}";
    text += ", \"paths\": [";
    for (size_t i = 0; i < paths.size(); ++i)
        text += (i == 0 ? "" : ", ") + Quoted(paths[i]);
    return text + "]}";
}

std::string Collection(const std::vector<std::string>& values)
{
    std::string text = "{\"serid\": " + Quoted(kCollection) + ", \"Values\": [";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? "" : ", ") + values[i];
    return text + "]}";
}

std::string Array(const std::vector<std::string>& values)
{
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? "" : ", ") + values[i];
    return text + "]";
}

std::string Folder(const std::string& name, const std::vector<std::string>& data)
{
    return "{\"serid\": \"com.velquor.vk.CDataFolderFormat/1.0\", \"name\": " + Quoted(name) +
           ", \"data\": " + Array(data) + ", \"folders\": " + Collection({}) + "}";
}

std::string Link(const std::string& numbers)
{
    return "{\"serid\": \"com.velquor.vk.CDataLinkFormat/1.0\", \"links\": [" + numbers + "]}";
}

std::string Project(const std::vector<std::string>& data, const std::vector<std::string>& folders,
                    const std::vector<std::string>& links, const std::vector<std::string>& linkedData = {})
{
    std::string text =
        "{\"FormatVer\": \"1.0\", \"Data\": {\"data\": {\"serid\": "
        "\"com.velquor.vk.CCaseFileFormat/1.0\", \"name\": \"Stone\", \"data\": " +
        Array(data) + ", \"folders\": " + Collection(folders);
    if (!linkedData.empty())
        text += ", \"linkedData\": " + Array(linkedData);
    return text + ", \"links\": " + Collection(links) + "}}}";
}

struct Case {
    const char* what;
    std::string document;
    // Files of the project folder that exist; every other path is missing.
    std::vector<std::string> present;
    // The names of the missing files, as the message must give them.
    std::vector<std::string> missing;
};

}  // namespace

// Each document is written as the saver writes it (member order, numbering,
// relative paths of the files that exist), so the save after loading must give
// it back exactly, entries of missing files and their numbers included.
TEST_F(ProjectFileTest, MissingFilesAreNamedAndTheirEntriesSavedUnchanged)
{
    const std::vector<Case> cases = {
        {"one missing between two present",
         Project({Proxy("A", 0, {"a.dat"}), Proxy("Gone", 1, {"sub\\gone.mp4"}), Proxy("B", 2, {"b.dat"})}, {},
                 {Link("0, 1"), Link("1, 2")}),
         {"a.dat", "b.dat"},
         {"gone.mp4"}},
        {"missing first, and one file of a several-file item in a sub-folder",
         Project({Proxy("Lost", 0, {"lost.avi"})},
                 {Folder("Raw", {Proxy("A", 1, {"a.dat"}), Proxy("Pair", 2, {"a.dat", "raw\\b.jpg"}, true)})},
                 {Link("0, 1, 2")}),
         {"a.dat"},
         {"lost.avi", "b.jpg"}},
        {"one missing item in two folders, another only linked",
         Project({Proxy("Twice", 0, {"twice.mp4"}), Proxy("A", 1, {"a.dat"})},
                 {Folder("Sub", {Proxy("Twice", 0, {"twice.mp4"})})}, {Link("1, 2"), Link("0, 2")},
                 {Proxy("Linked only", 2, {"../elsewhere/x.stl"})}),
         {"a.dat"},
         {"twice.mp4", "x.stl"}},
        {"every file missing",
         Project({Proxy("Gone", 0, {"C:\\scans\\gone.mp4"})}, {Folder("Empty", {})}, {Link("0")}),
         {},
         {"gone.mp4"}},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        const std::string folder = "case" + std::to_string(n);
        for (const std::string& name : c.present)
            File(folder + "/" + name);
        const std::string original = File(folder + "/stone.qvlprj", c.document);
        wiring.logger->entries.clear();

        Ref<vk::ICaseFile> project;
        ASSERT_EQ(1, Load(original, &project));
        ASSERT_TRUE(project);
        Ref<ICollection> missing;
        Instance<CCaseFileLoader>()->GetMissingFiles(missing.OutParam());
        ASSERT_EQ(static_cast<int>(c.missing.size()), missing->GetCount());

        // One error names them all, through the loader's log.
        std::vector<std::string> errors;
        for (const auto& entry : wiring.logger->entries) {
            if (entry.level == LOG_ERROR)
                errors.push_back(entry.message);
        }
        ASSERT_EQ(1u, errors.size());
        EXPECT_NE(std::string::npos, errors[0].find(original));
        for (const std::string& name : c.missing)
            EXPECT_NE(std::string::npos, errors[0].find(name)) << errors[0];

        const fs::path again = work / folder / "again.qvlprj";
        ASSERT_EQ(0, Save(project.Get(), again));
        rapidjson::Document expected = Parse(original), written = Parse(again);
        ASSERT_TRUE(expected.IsObject());
        EXPECT_TRUE(expected["Data"] == written["Data"]) << Read(again);
    }
}

// Entries stay in the folder and the link when the loaded items around them
// change, and a file that appears later loads from the kept entry.
TEST_F(ProjectFileTest, KeptEntriesOutliveEditsAndLoadOnceTheFileIsBack)
{
    File("p/a.dat");
    const std::string path =
        File("p/stone.qvlprj", Project({Proxy("A", 0, {"a.dat"}), Proxy("Gone", 1, {"gone.dat"})}, {}, {Link("0, 1")}));
    Ref<vk::ICaseFile> project;
    ASSERT_EQ(1, Load(path, &project));
    Ref<ICollection2> data = DataOf(project.Get());
    ASSERT_EQ(1, data->GetCount());
    data->RemoveAt(0);
    ASSERT_EQ(0, Save(project.Get(), path));
    rapidjson::Document written = Parse(path);
    const auto& root = written["Data"]["data"];
    ASSERT_EQ(1u, root["data"].Size());
    EXPECT_STREQ("gone.dat", root["data"][0]["path"].GetString());
    EXPECT_STREQ("Gone", root["data"][0]["name"].GetString());

    File("p/gone.dat");
    Ref<vk::ICaseFile> reloaded;
    ASSERT_EQ(0, Load(path, &reloaded));
    ASSERT_EQ(1, DataOf(reloaded.Get())->GetCount());
    EXPECT_EQ("Gone", AsTest(DataOf(reloaded.Get())->GetItemRef<vk::IData>(0).Get())->name);
}

// Deleting all of a folder's data deletes the kept entries with it.
TEST_F(ProjectFileTest, DeletingAllDataDropsTheKeptEntries)
{
    const std::string path = File("p/stone.qvlprj", Project({Proxy("Gone", 0, {"gone.dat"})},
                                                            {Folder("Sub", {Proxy("Lost", 1, {"lost.dat"})})}, {}));
    Ref<vk::ICaseFile> project;
    ASSERT_EQ(1, Load(path, &project));
    ASSERT_EQ(0, QueryRef<vk::IDataFolder2>(project.Get())->DeleteAllSubFoldersAndDataRecursively());
    ASSERT_EQ(0, Save(project.Get(), path));
    rapidjson::Document written = Parse(path);
    EXPECT_EQ(0u, written["Data"]["data"]["data"].Size());
    EXPECT_EQ(0u, written["Data"]["data"]["folders"]["Values"].Size());
    EXPECT_FALSE(written["Data"]["data"].HasMember("linkedData"));
}
