// Wexal contour projects: rows turned over by the first photo's height, the
// document order of contours and points, and the projects that must fail.
#include "MarkupWiring.h"
#include "ScratchFolder.h"

#include <WexalProjectLoader.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace markuptest;

namespace {

// Both arguments are raw XML placed unescaped, so a test can pass several elements, or an empty
// string for an empty list.
std::string Project(const std::string& photos, const std::string& inclusions)
{
    return "<?xml version=\"1.0\"?>\n<WexalProject><Photos>" + photos + "</Photos><Inclusions>" + inclusions +
           "</Inclusions></WexalProject>\n";
}

// The height arrives as a whole element rather than a number, which lets a test leave it out or
// give it text that is no number.
std::string Photo(const std::string& height) { return "<Photo><ImageWidth>1920</ImageWidth>" + height + "</Photo>"; }

// Either coordinate may be an empty string; the point then lacks that element.
std::string Point(const std::string& x, const std::string& y) { return "<Point>" + x + y + "</Point>"; }

class ContourProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WireMarkup();
        Import<CWexalProjectLoader>("Contour2dDataFactory", static_cast<IQVLPlugin*>(Factory()));
        Import<CWexalProjectLoader>("StringFactory", svctest::Strings().Get());
    }
    // Hands back the loader's own result code and, through out, the item as contour data; out ends
    // up null when the loader delivered nothing.
    int Load(const std::string& text, Ref<vk::IContour2dData>* out)
    {
        const std::string path = (folder / "stone.xml").string();
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the loader opens the file.
        std::ofstream(path, std::ios::binary) << text;
        Ref<vk::IData> data;
        const int result = Instance<CWexalProjectLoader>()->LoadData(path.c_str(), data.OutParam());
        *out = QueryRef<vk::IContour2dData>(data.Get());
        return result;
    }
    std::vector<std::vector<float>> Contours(vk::IContour2dData* data)
    {
        Ref<vk::I2dContourContainer> container;
        // This check does not stop the test, hence the test for a null container in the loop
        // below.
        EXPECT_EQ(102, data->GetContainer(0, 0, container.OutParam()));
        std::vector<std::vector<float>> contours;
        for (int i = 0; container && i < container->GetCount(); ++i)
            contours.push_back(PointsOf(container->GetContour(i).Get()));
        return contours;
    }
    qvltest::ScratchFolder folder{"project"};
};

TEST_F(ContourProjectTest, RowsAreTurnedOverByTheFirstPhoto)
{
    const std::string text =
        Project(Photo("<ImageHeight>1080</ImageHeight>") + Photo("<ImageHeight>720</ImageHeight>"),
                "<Inclusion><Contour>" + Point("<X>100</X>", "<Y>0</Y>") + Point("<X>100</X>", "<Y> 1079 cm</Y>") +
                    "</Contour><Contour>" + Point("<X>3</X>", "<Y>-5</Y>") + Point("", "<Y>1</Y>") +
                    Point("<X>4</X>", "") + "</Contour></Inclusion><Inclusion><Contour/></Inclusion>");
    Ref<vk::IContour2dData> data;
    ASSERT_EQ(0, Load(text, &data));
    // With the first height, 1080, row 0 becomes 1080 - 0 - 1 = 1079 and row 1079 becomes 0; the
    // second photo's 720 would give 719. Negative rows stay as they are: -5, and the -1 of a
    // missing Y. The empty contour of the second inclusion still counts, as the last, empty entry.
    EXPECT_EQ((std::vector<std::vector<float>>{{100, 1079, 100, 0}, {3, -5, -1, 1078, 4, -1}, {}}),
              Contours(data.Get()));
    bool modified = false;
    QueryRef<IModifiable>(data.Get())->IsModified(&modified);
    EXPECT_TRUE(modified) << "filing the container marks the item";
    Ref<IString> name;
    data->GetName(name.OutParam());
    EXPECT_STREQ("stone.xml", name->GetString());
}

TEST_F(ContourProjectTest, APhotoWithoutItsHeightTurnsTheRowsOverByMinusOne)
{
    // A missing value counts as -1, the height too: row 2 becomes -1 - 2 - 1.
    Ref<vk::IContour2dData> data;
    ASSERT_EQ(
        0, Load(Project(Photo(""), "<Inclusion><Contour>" + Point("<X>1</X>", "<Y>2</Y>") + "</Contour></Inclusion>"),
                &data));
    EXPECT_EQ((std::vector<std::vector<float>>{{1, -4}}), Contours(data.Get()));
}

TEST_F(ContourProjectTest, WithoutInclusionsOneEmptyContainer)
{
    Ref<vk::IContour2dData> data;
    ASSERT_EQ(0, Load(Project(Photo("<ImageHeight>10</ImageHeight>"), ""), &data));
    // Contours also expects the container to be there, so an empty list here means a container
    // without contours, not a missing one.
    EXPECT_TRUE(Contours(data.Get()).empty());
}

TEST_F(ContourProjectTest, ProjectsThatMustFail)
{
    // A valid inclusion, so that the cases using it can fail only because of their photo.
    const std::string point = "<Inclusion><Contour>" + Point("<X>1</X>", "<Y>2</Y>") + "</Contour></Inclusion>";
    struct Case {
        const char* what;
        std::string text;
        int result;
    };
    // Text that is no XML answers -9, readable XML with unusable content -1. The height 4294968376
    // is 2^32 + 1080: cut to 32 bits it would pass for a plausible 1080.
    const Case cases[] = {
        {"no XML", "not xml <", -9},
        {"another root", "<Other><Photos><Photo/></Photos></Other>", -1},
        {"no photo", Project("", point), -1},
        {"a height of no number", Project(Photo("<ImageHeight>tall</ImageHeight>"), point), -1},
        {"a height beyond 32 bits", Project(Photo("<ImageHeight>4294968376</ImageHeight>"), point), -1},
        {"a coordinate beyond 32 bits",
         Project(Photo("<ImageHeight>10</ImageHeight>"),
                 "<Inclusion><Contour>" + Point("<X>99999999999999999999</X>", "<Y>2</Y>") + "</Contour></Inclusion>"),
         -1},
    };
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    Import<CWexalProjectLoader>("Logger", logger.Get());
    for (const Case& c : cases) {
        // Fresh for each case, so an item from an earlier round cannot hide what this load
        // delivered.
        Ref<vk::IContour2dData> data;
        EXPECT_EQ(c.result, Load(c.text, &data)) << c.what;
        EXPECT_FALSE(data) << c.what;
    }
    // XML that cannot be read says why, as the user's box does.
    const std::string told = "The contour project \"" + (folder / "stone.xml").string() + "\" cannot be read: ";
    ASSERT_FALSE(logger->entries.empty());
    // Entry 0 stems from the first case, the text that is no XML, so that case has to stay first
    // in the table.
    EXPECT_EQ(logger->entries[0].level, qvl::LOG_ERROR);
    EXPECT_EQ(logger->entries[0].message.rfind(told, 0), 0u) << logger->entries[0].message;
    // More than one character must follow the prefix: a lone full stop is not accepted as a
    // reason.
    EXPECT_GT(logger->entries[0].message.size(), told.size() + 1) << logger->entries[0].message;
}

}  // namespace
