// Project files where they are not plain files of their own: saved through
// symbolic links, left-over temporaries, special files, compressed documents.
#include "ProjectFileFixture.h"

#include <qvl/utils/TextEncoding.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <zlib.h>

using namespace casefiletest;

namespace {

Ref<vk::ICaseFile> NamedProject(const std::string& name)
{
    Ref<vk::ICaseFile> project = NewProject();
    QueryRef<vk::IDataFolder>(project.Get())->SetName(name.c_str());
    return project;
}

std::string NameOf(vk::ICaseFile* project)
{
    Ref<IString> name;
    QueryRef<vk::IDataFolder>(project)->GetName(name.OutParam());
    return Text(name.Get());
}

// The document of a plain project file inside a compressed envelope, as the
// JSON serializer writes one with compression on; the envelope's members may
// be spelled otherwise, as the codec still reads them.
std::string Compressed(const rapidjson::Value& document, const std::string& flag = "Compressed",
                       const std::string& extra = "")
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    const std::string text(buffer.GetString(), buffer.GetSize());
    uLongf length = compressBound(text.size());
    std::string bytes(length, '\0');
    EXPECT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(&bytes[0]), &length, reinterpret_cast<const Bytef*>(text.data()),
                              text.size(), 9));
    bytes.resize(length);
    return "{\"FormatVer\": \"1.0\", \"" + flag +
           "\": true, \"Encrypted\": false, \"Size\": " + std::to_string(text.size()) + extra + ", \"Data\": \"" +
           Base64Encode(bytes) + "\"}";
}

}  // namespace

// The link stays a link and its target gets the project; the project folder
// is the link's, as for loading through it.
TEST_F(ProjectFileTest, SavingThroughALinkWritesItsTarget)
{
    struct Case {
        const char* what;
        fs::path link;
        fs::path linkText;  // as stored in the link
        fs::path target;    // the file that must hold the project
        bool targetExists;
    };
    fs::create_directories(work / "real");
    fs::create_directories(work / "links");
    const std::vector<Case> cases = {
        {"relative link beside its target", work / "real" / "near.qvlprj", "near-target.qvlprj",
         work / "real" / "near-target.qvlprj", true},
        {"absolute link into another folder", work / "links" / "far.qvlprj", work / "real" / "far.qvlprj",
         work / "real" / "far.qvlprj", true},
        {"link to a link", work / "links" / "chain.qvlprj", work / "links" / "far.qvlprj", work / "real" / "far.qvlprj",
         true},
        {"link whose target is not written yet", work / "links" / "new.qvlprj", "../real/new.qvlprj",
         work / "real" / "new.qvlprj", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.targetExists && !fs::exists(c.target)) {
            ASSERT_EQ(0, Save(NamedProject("Before").Get(), c.target));
        }
        fs::create_symlink(c.linkText, c.link);
        const std::string name = std::string("Saved as ") + c.what;
        ASSERT_EQ(0, Save(NamedProject(name).Get(), c.link));
        ASSERT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(c.linkText, fs::read_symlink(c.link));
        EXPECT_STREQ(name.c_str(), Parse(c.target)["Data"]["data"]["name"].GetString());
        Ref<vk::ICaseFile> loaded;
        ASSERT_EQ(0, Load(c.link, &loaded));
        EXPECT_EQ(name, NameOf(loaded.Get()));
    }
}

// A save killed between writing its temporary file and renaming it leaves the
// temporary behind; the next save of that file removes it once it is an hour
// old, and nothing else: the user's own hidden copies beside the project
// (".p.qvlprj.backup", six letters after the name) stay whatever their age.
TEST_F(ProjectFileTest, TheNextSaveRemovesTemporariesOfAnUnfinishedOne)
{
    fs::create_directories(work / "p");
    fs::create_directories(work / "t");
    File("t/real.qvlprj", "{}");
    fs::create_symlink("../t/real.qvlprj", work / "p" / "linked.qvlprj");
    const std::vector<std::string> stale = {"p/.p.qvlprj.facetdesk-part-AbC123", "p/.p.qvlprj.facetdesk-part-000000",
                                            "t/.real.qvlprj.facetdesk-part-zZ9yY8"};
    const std::vector<std::string> kept = {
        "p/.p.qvlprj.backup",
        "p/.p.qvlprj.x7Q2zA",
        "p/.p.qvlprj.AbC123",
        "p/.p.qvlprj.ab-123",
        "p/.p.qvlprj.AbC1234",
        "p/p.qvlprj.AbC123",
        "p/.q.qvlprj.facetdesk-part-AbC123",
        "p/.p.qvlprj.facetdesk-part-AbC12",
        "p/.linked.qvlprj.facetdesk-part-AbC123",  // beside the link, not the file written
    };
    const auto aged = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const std::string& name : stale) {
        File(name, "half a project");
        fs::last_write_time(work / name, aged);
    }
    for (const std::string& name : kept) {
        File(name, "someone else's");
        fs::last_write_time(work / name, aged);
    }
    // Written just now, as by a save of the same file in another FacetDesk.
    File("p/.p.qvlprj.facetdesk-part-Fresh1", "being written");
    fs::create_symlink("p.qvlprj", work / "p" / ".p.qvlprj.facetdesk-part-XyZ789");
    fs::create_directory(work / "p" / ".p.qvlprj.facetdesk-part-Dir456");

    ASSERT_EQ(0, Save(NamedProject("A").Get(), work / "p" / "p.qvlprj"));
    ASSERT_EQ(0, Save(NamedProject("B").Get(), work / "p" / "linked.qvlprj"));
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(fs::symlink_status(work / name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ("someone else's", Read(work / name)) << name;
    EXPECT_EQ("being written", Read(work / "p" / ".p.qvlprj.facetdesk-part-Fresh1"));
    EXPECT_TRUE(fs::is_symlink(work / "p" / ".p.qvlprj.facetdesk-part-XyZ789"));
    EXPECT_TRUE(fs::is_directory(work / "p" / ".p.qvlprj.facetdesk-part-Dir456"));
}

// Only a regular file of a project's size is read: the open never waits on a
// FIFO and never reads a device without end.
TEST_F(ProjectFileTest, SpecialAndOversizedFilesAreRefused)
{
    ASSERT_EQ(0, mkfifo((work / "fifo.qvlprj").c_str(), 0600));
    fs::create_symlink(work / "fifo.qvlprj", work / "to-fifo.qvlprj");
    fs::create_symlink("/dev/zero", work / "zero.qvlprj");
    fs::create_directory(work / "folder.qvlprj");
    // A valid project followed by blanks up to one byte past the cap, sparse.
    const fs::path large = work / "large.qvlprj";
    ASSERT_EQ(0, Save(NamedProject("Large").Get(), large));
    fs::resize_file(large, CCaseFileLoader::kMaxProjectBytes + 1);
    for (const char* name : {"fifo.qvlprj", "to-fifo.qvlprj", "zero.qvlprj", "folder.qvlprj", "large.qvlprj"}) {
        SCOPED_TRACE(name);
        Ref<vk::ICaseFile> project;
        EXPECT_EQ(-9, Load(work / name, &project));
        EXPECT_FALSE(project);
    }
    // At the cap it is read (the blanks are zero bytes, which end the text).
    fs::resize_file(large, CCaseFileLoader::kMaxProjectBytes);
    Ref<vk::ICaseFile> project;
    ASSERT_EQ(0, Load(large, &project));
    EXPECT_EQ("Large", NameOf(project.Get()));
}

// Compressed projects still open; one whose document would inflate past the
// size of any project is refused before anything is inflated.
TEST_F(ProjectFileTest, CompressedProjectsOpenWithinTheSizeCap)
{
    struct Case {
        const char* what;
        size_t nameLength;
        int expected;
        std::string flag = "Compressed";
        std::string extra = "";
    };
    const size_t cap = CCaseFileLoader::kMaxProjectBytes;
    for (const Case& c : {Case{"small", 5, 0}, Case{"inflating to just under the cap", cap - 4096, 0},
                          Case{"inflating past the cap", cap + 1, -9},
                          Case{"past the cap, the flag's name escaped", cap + 1, -9, "Compresse\\u0064"},
                          Case{"past the cap, a small second size", cap + 1, -9, "Compressed", ", \"Size\": 10"}}) {
        SCOPED_TRACE(c.what);
        const std::string name(c.nameLength, 'x');
        const fs::path plain = work / "plain.qvlprj", packed = work / "packed.qvlprj";
        ASSERT_EQ(0, Save(NamedProject(name).Get(), plain));
        const std::string envelope = Compressed(Parse(plain)["Data"], c.flag, c.extra);
        ASSERT_LT(envelope.size(), cap / 100);
        File("packed.qvlprj", envelope);
        Ref<vk::ICaseFile> project;
        EXPECT_EQ(c.expected, Load(packed, &project));
        EXPECT_EQ(c.expected == 0, static_cast<bool>(project));
        if (project) {
            EXPECT_EQ(name, NameOf(project.Get()));
        }
    }
}
