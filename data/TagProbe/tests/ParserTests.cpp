// The parser object through the library as its callers load it: by path,
// checked by its version, then the table and the typed getters.
#include <TagProbeClient.h>

#include <ShellAndFiles.h>

#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test its own client and parser. The assertions in SetUp are fatal, so a test body
// does not run with an empty m_parser.
class TagProbeParser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_client.Init(), 0);
        ASSERT_NE(m_client.Parser(), nullptr);
        m_parser = qvl::QueryRef<TagProbe::ITagProbe2_1>(m_client.Parser());
        ASSERT_TRUE(m_parser);
    }
    // Adds the root element, so tests write only the items. The joined string is a temporary that
    // lives until the call returns. The false marks plain text; Base64 input goes straight to
    // ParseText with true.
    bool Parse(const std::string& items) { return m_parser->ParseText(("<R>" + items + "</R>").c_str(), false); }

    // Declared before m_parser on purpose: members are destroyed in reverse order, so the parser
    // reference is released while the client still exists.
    TagProbe::CTagProbeClient m_client{qvltest::Env("QVL_BIN_DIR")};
    qvl::Ref<TagProbe::ITagProbe2_1> m_parser;
};

}  // namespace

TEST(TagProbeLibrary, ReportsVersionThreeAndHandsOutUncountedObjects)
{
    qvl::CNamedLibrary library(qvltest::Env("QVL_BIN_DIR"), TagProbe::kLibraryFileName);
    ASSERT_TRUE(library.Load());
    auto version = reinterpret_cast<TagProbe::VersionFunction>(library.Symbol("GetDllVersion"));
    auto create = reinterpret_cast<TagProbe::CreateFunction>(library.Symbol("CreateObject"));
    ASSERT_TRUE(version != nullptr && create != nullptr);
    // minor starts at -1 so that the expected 0 can only come from the call.
    int major = 0, minor = -1;
    version(&major, &minor);
    // Both outputs may be null. The values checked below are still those of the first call.
    version(nullptr, nullptr);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 0);
    qvl::IObjectBase* object = create();
    ASSERT_NE(object, nullptr);
    // A new object starts at count 0, so the caller must take the first reference. The count then
    // runs: AddRef 1, the refused query still 1, the accepted query 2, Release 1, and Release
    // through the second pointer 0.
    EXPECT_EQ(object->GetRefCount(), 0);
    object->AddRef();
    void* other = nullptr;
    EXPECT_EQ(object->QueryInterface("com.velquor.general.metadata.ITagProbe/1.0", &other), -3);
    EXPECT_EQ(object->QueryInterface("com.velquor.general.metadata.ITagProbe/2.1", &other), 0);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(static_cast<qvl::IObjectBase*>(other)->Release(), 0);
}

TEST(TagProbeLibrary, MissingLibraryGivesNoParserAndNoFailure)
{
    // Init reports 0 even when the library cannot be found, so callers must test Parser() for null
    // rather than rely on Init's result.
    TagProbe::CTagProbeClient client(qvltest::Env("QVL_BIN_DIR"), "libNoSuchProbe.so");
    EXPECT_EQ(client.Init(), 0);
    EXPECT_EQ(client.Parser(), nullptr);
}

TEST_F(TagProbeParser, KeysComeInByteOrderAndIndexEndsAtCount)
{
    // The items come in the order b, a, ab but are indexed as a, ab, b: a prefix sorts before the
    // longer key. So index 2 holds "2", the value of the item that was written first.
    ASSERT_TRUE(Parse("<b>2</b><a>1</a><ab>3</ab>"));
    int count = 0;
    ASSERT_TRUE(m_parser->GetCount(&count));
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(m_parser->GetKey(0), "a");
    EXPECT_STREQ(m_parser->GetKey(1), "ab");
    EXPECT_STREQ(m_parser->GetKey(2), "b");
    EXPECT_EQ(m_parser->GetKey(3), nullptr);
    EXPECT_STREQ(m_parser->GetValueAt(2), "2");
    EXPECT_EQ(m_parser->GetValue("zz"), nullptr);
    EXPECT_EQ(m_parser->GetValue(nullptr), nullptr);
}

TEST_F(TagProbeParser, NumbersAndBooleansReadAsTheStreamsDo)
{
    ASSERT_TRUE(
        Parse("<i>12abc</i><w>abc</w><d> 2.5x</d><f1>False</f1><f2>0</f2><t1>false</t1><t2>FALSE</t2>"
              "<t3 type=\"array\"/>"));
    // A number is read from the front of the text and the rest is dropped: "12abc" gives 12, and "
    // 2.5x" gives 2.5 after its leading blank.
    int i = -1;
    EXPECT_TRUE(m_parser->GetInt("i", &i));
    EXPECT_EQ(i, 12);
    // The marker 77 shows that text without a number leaves the output untouched, yet the call
    // returns true. True therefore means that the key exists, not that a number was read; an
    // absent key or a null output gives false.
    i = 77;
    EXPECT_TRUE(m_parser->GetInt("w", &i));
    EXPECT_EQ(i, 77);
    EXPECT_FALSE(m_parser->GetInt("absent", &i));
    EXPECT_FALSE(m_parser->GetInt("i", nullptr));
    double d = 0;
    EXPECT_TRUE(m_parser->GetDouble("d", &d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    // Each flag starts at the opposite of the expected result, so the getter has to write it.
    // "False" and "0" are the texts read as false here; "false", "FALSE" and an empty array item
    // all read as true.
    for (const char* key : {"f1", "f2"}) {
        bool b = true;
        EXPECT_TRUE(m_parser->GetBool(key, &b));
        EXPECT_FALSE(b) << key;
    }
    for (const char* key : {"t1", "t2", "t3"}) {
        bool b = false;
        EXPECT_TRUE(m_parser->GetBool(key, &b));
        EXPECT_TRUE(b) << key;
    }
}

TEST_F(TagProbeParser, ArraysSplitOnBlanksAndLineFeeds)
{
    // Runs of separators make no empty elements, and the Items of one array join in order: "1  2"
    // and "\n\n3" give 1, 2, 3. An item holding just a blank has no elements, and the getter
    // returns false.
    ASSERT_TRUE(Parse("<n type=\"array\"><Item>1  2</Item><Item>\n\n3</Item></n><s> </s>"));
    int* ints = nullptr;
    int count = 0;
    ASSERT_TRUE(m_parser->GetIntArray("n", &ints, &count));
    EXPECT_EQ(std::vector<int>(ints, ints + count), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(m_parser->GetIntArray("s", &ints, &count));
    double* doubles = nullptr;
    ASSERT_TRUE(m_parser->ParseText("<R><v>0.5 -1e3</v></R>", false));
    ASSERT_TRUE(m_parser->GetDoubleArray("v", &doubles, &count));
    EXPECT_EQ(std::vector<double>(doubles, doubles + count), (std::vector<double>{0.5, -1000.0}));
    ASSERT_TRUE(
        Parse("<m type=\"array\"><Item type=\"array\"><Item>True</Item><Item>0</Item><Item>1</Item></Item>"
              "<Item type=\"array\"><Item>0</Item><Item>1</Item><Item>x</Item></Item></m>"
              "<r>1 0&#x0A;1</r><l>one&#x0A;two&#x0A;&#x0A;three</l><b encoding=\"base64\">AAEAAg==</b>"));
    // Each inner array is one row and the cells lie row after row: True 0 1, then 0 1 x, where x
    // reads as false.
    bool* cells = nullptr;
    int columns = 0, rows = 0;
    ASSERT_TRUE(m_parser->GetBoolMatrix("m", &cells, &columns, &rows));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(std::vector<bool>(cells, cells + 6), (std::vector<bool>{true, false, true, false, true, false}));
    // The rows of "r" have two cells and one cell, and a matrix needs rows of equal length.
    EXPECT_FALSE(m_parser->GetBoolMatrix("r", &cells, &columns, &rows));
    // The second pass shows that asking again gives the same three lines instead of adding to
    // them. The empty line between "two" and "three" is dropped, so "three" has index 2.
    for (int pass = 0; pass < 2; ++pass) {
        const char** lines = nullptr;
        ASSERT_TRUE(m_parser->GetLines("l", &lines, &count));
        ASSERT_EQ(count, 3);
        EXPECT_STREQ(lines[2], "three");
    }
    const char* bytes = nullptr;
    ASSERT_TRUE(m_parser->GetBytes("b", &bytes, &count));
    // The length must come from count, because the data contains zero bytes that would end a C
    // string early.
    EXPECT_EQ(std::string(bytes, count), std::string("\0\1\0\2", 4));
}

TEST_F(TagProbeParser, Base64TextStoresWhatThePlainTextStores)
{
    // Another root name and an attribute on it make no difference: the values are found by the
    // names of the child elements.
    const std::string plain = "<MovieMetaData version=\"1\"><Stage>VerticalPins</Stage><N>4</N></MovieMetaData>";
    ASSERT_TRUE(m_parser->ParseText(Base64Encode(plain).c_str(), true));
    EXPECT_STREQ(m_parser->GetValue("Stage"), "VerticalPins");
    EXPECT_STREQ(m_parser->GetValue("N"), "4");
    // A failed parse empties the table but keeps the index of the last one.
    EXPECT_FALSE(m_parser->ParseText("<R><!-- none --></R>", false));
    EXPECT_EQ(m_parser->GetValue("N"), nullptr);
    EXPECT_FALSE(m_parser->ParseText(nullptr, false));
}
