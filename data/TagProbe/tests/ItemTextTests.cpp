// The item document: what the writer prints and what the reader gives back.
#include <ItemText.h>

#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <gtest/gtest.h>

using TagProbe::Item;
using TagProbe::ItemStore;
using TagProbe::ItemTable;

namespace {

Item Text(const std::string& text, int encoding = 0)
{
    Item item;
    item.text = text;
    item.encoding = encoding;
    return item;
}

ItemTable RoundTrip(const ItemStore& store)
{
    ItemTable table;
    TagProbe::ParseItemText(TagProbe::PrintItemDocument(store), table);
    return table;
}

}  // namespace

TEST(ItemDocument, PrintsItemsInKeyOrderAndReadsThemBack)
{
    ItemStore store;
    store["b"] = Text("x");
    Item array;
    array.shape = Item::Array;
    array.array = {"1", "2"};
    store["a"] = array;
    const std::string printed = TagProbe::PrintItemDocument(store);
    EXPECT_EQ(printed,
              "<?xml version=\"1.0\" ?>\n"
              "<MovieMetaData version=\"1\">\n"
              "    <a type=\"array\">\n"
              "        <Item>1</Item>\n"
              "        <Item>2</Item>\n"
              "    </a>\n"
              "    <b>x</b>\n"
              "</MovieMetaData>\n");
    ItemTable table;
    ASSERT_TRUE(TagProbe::ParseItemText(printed, table));
    EXPECT_EQ(table, (ItemTable{{"a", "1\n2\n"}, {"b", "x"}}));
}

TEST(ItemDocument, EncodingsKeepTextsThatPlainTextLoses)
{
    ItemStore store;
    store["Base"] = Text("A<B", 1);
    store["Data"] = Text("  two\nlines ", 2);
    store["Plain"] = Text("  two\nlines ", 0);
    store["Empty"] = Text("");
    const std::string printed = TagProbe::PrintItemDocument(store);
    EXPECT_NE(printed.find("<Base encoding=\"base64\">QTxC</Base>"), std::string::npos);
    EXPECT_NE(printed.find("<Empty></Empty>"), std::string::npos);
    const ItemTable table = RoundTrip(store);
    EXPECT_EQ(table.at("Base"), "A<B");
    EXPECT_EQ(table.at("Data"), "  two\nlines ");
    EXPECT_NE(table.at("Plain"), "  two\nlines ");
    EXPECT_EQ(table.count("Empty"), 0u);
}

TEST(ItemDocument, ArraysOfArraysJoinRowsAndCells)
{
    ItemStore store;
    Item matrix;
    matrix.shape = Item::ArrayOfArrays;
    matrix.rows = {{"1", "0", "1"}, {"0", "1", "0"}};
    matrix.encoding = 1;
    store["Mask"] = matrix;
    EXPECT_EQ(RoundTrip(store).at("Mask"), "\n1 0 1 \n0 1 0 ");
}

// A key that is no element name used to be printed as it stood, and the
// reader then found no item at all in the whole document.
TEST(ItemDocument, KeysThatAreNoElementNamesAreLeftOutAndReported)
{
    ItemStore store;
    store["Good"] = Text("kept");
    for (const char* key : {"with blank", "Quobe/1.0", "a\\b", "1st", ":a", "a<b", ""})
        store[key] = Text("lost");
    std::vector<std::string> refused;
    const std::string printed = TagProbe::PrintItemDocument(store, &refused);
    EXPECT_EQ(refused.size(), 7u);
    ItemTable table;
    ASSERT_TRUE(TagProbe::ParseItemText(printed, table));
    EXPECT_EQ(table, (ItemTable{{"Good", "kept"}}));
}

TEST(ItemDocument, ItemKeysFollowTheXmlNameRule)
{
    for (const char* key : {"a", "_x", "Stage.Type-2", "MetadataVersion", "\xc3\xa9t\xc3\xa9", "a:b", "XML"})
        EXPECT_TRUE(TagProbe::IsItemKey(key)) << key;
    for (const char* key : {"", "-a", ".a", "9", ":a", "a b", "a/b", "a&b"})
        EXPECT_FALSE(TagProbe::IsItemKey(key)) << key;
}

// Names that XML reserves for itself or for name spaces are still names the
// reader takes as they stand: such items come back like any other.
TEST(ItemDocument, KeysWithAColonOrBeginningWithXmlComeBack)
{
    ItemStore store;
    for (const char* key : {"xmlThing", "XML", "Stage:Type", "a:b:c"})
        store[key] = Text(key);
    std::vector<std::string> refused;
    ItemTable table;
    ASSERT_TRUE(TagProbe::ParseItemText(TagProbe::PrintItemDocument(store, &refused), table));
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(table,
              (ItemTable{{"XML", "XML"}, {"Stage:Type", "Stage:Type"}, {"a:b:c", "a:b:c"}, {"xmlThing", "xmlThing"}}));
}

TEST(ItemText, ReaderRulesOnDocuments)
{
    struct Case {
        const char* document;
        bool stored;
        ItemTable table;
    };
    const Case cases[] = {
        {"<Other><a>1</a><a>2</a></Other>", true, {{"a", "2"}}},
        {"<R><!-- first --><a>1</a></R>", false, {}},
        {"<R>text<a>1</a></R>", false, {}},
        {"<R><a/><b type=\"array\"/></R>", true, {{"b", ""}}},
        {"<R><a type=\"array\"><Item>x</Item></a></R>", true, {{"a", "x\n"}}},
        {"<R><a type=\"array\"><Item>x</Item>over</a></R>", true, {{"a", "x\n"}}},
        {"<R><a type=\"array\">over<Item>x</Item></a></R>", true, {{"a", "over"}}},
        {"<R><a encoding=\"base64\">AAEC</a></R>", true, {{"a", std::string("\0\1\2", 3)}}},
        {"<R><a>&lt;&amp;</a></R>", true, {{"a", "<&"}}},
        {"not xml", false, {}},
        {"<R><a>1</a>", false, {}},
    };
    for (const Case& c : cases) {
        ItemTable table{{"stale", "x"}};
        EXPECT_EQ(TagProbe::ParseItemText(c.document, table), c.stored) << c.document;
        EXPECT_EQ(table, c.table) << c.document;
    }
}

// Nesting that would take the parser (or the joining of arrays) as many
// stack frames as the text has levels is refused before parsing; the
// shallow arrays of arrays that the writer prints still read.
TEST(ItemText, DeepDocumentsAreRefusedWithoutACrash)
{
    auto nested = [](const std::string& open, const std::string& close, int levels) {
        std::string text = "<R><a type=\"array\">";
        for (int i = 0; i < levels; ++i)
            text += open;
        text += "<Item>x</Item>";
        for (int i = 0; i < levels; ++i)
            text += close;
        return text + "</a></R>";
    };
    struct Case {
        const char* what;
        std::string document;
        bool stored;
    };
    const Case cases[] = {
        {"elements 200,000 deep", nested("<b>", "</b>", 200000), false},
        {"arrays 200,000 deep", nested("<b type=\"array\">", "</b>", 200000), false},
        {"arrays just past the limit", nested("<b type=\"array\">", "</b>", 255), false},
        {"arrays just within the limit", nested("<b type=\"array\">", "</b>", 253), true},
    };
    for (const Case& c : cases) {
        ItemTable table{{"stale", "x"}};
        EXPECT_EQ(TagProbe::ParseItemText(c.document, table), c.stored) << c.what;
        EXPECT_EQ(table.empty(), !c.stored) << c.what;
    }
}

// The side file beside a movie is the XML library's own file writing, which
// differs from the printed text only in where a CDATA item's end tag goes.
TEST(ItemDocument, TheSideFileIsWrittenAsTheXmlLibraryWritesFiles)
{
    ItemStore store;
    store["b"] = Text("x");
    store["c"] = Text("  raw <text>", 2);
    Item array;
    array.shape = Item::Array;
    array.array = {"1", "2"};
    store["a"] = array;
    store["e"] = Text("");
    qvltest::ScratchFolder scratch("side-file");
    const std::string path = (scratch / "clip.metadata").string();
    ASSERT_TRUE(TagProbe::SaveItemDocument(store, path));
    const std::string saved = qvltest::ReadFile(path);
    EXPECT_EQ(saved,
              "<?xml version=\"1.0\" ?>\n"
              "<MovieMetaData version=\"1\">\n"
              "    <a type=\"array\">\n"
              "        <Item>1</Item>\n"
              "        <Item>2</Item>\n"
              "    </a>\n"
              "    <b>x</b>\n"
              "    <c>\n"
              "        <![CDATA[  raw <text>]]>\n"
              "</c>\n"
              "    <e></e>\n"
              "</MovieMetaData>\n");
    ItemTable table;
    ASSERT_TRUE(TagProbe::ParseItemText(saved, table));
    EXPECT_EQ(table, (ItemTable{{"a", "1\n2\n"}, {"b", "x"}, {"c", "  raw <text>"}}));
    EXPECT_FALSE(TagProbe::SaveItemDocument(store, (scratch / "missing" / "clip.metadata").string()));
    // A disk that takes nothing fails the save, though only its close shows it.
    EXPECT_FALSE(TagProbe::SaveItemDocument(store, "/dev/full"));
}

// A text that stops inside a UTF-8 sequence made the XML parser step over
// its end and read on in whatever memory followed it.
TEST(ItemText, NothingBehindTheEndOfTheTextIsRead)
{
    // The string's own storage goes on past its end with a whole item.
    std::string text = std::string("<R><a>x\xe8") + '\0' + "?</a><b>leak</b></R>";
    text.resize(8);
    ASSERT_EQ(text, "<R><a>x\xe8");
    ASSERT_EQ(std::string(text.c_str() + 10, 4), "</a>");
    ItemTable table;
    TagProbe::ParseItemText(text, table);
    EXPECT_EQ(table.count("b"), 0u);
    for (const auto& entry : table)
        EXPECT_EQ(entry.second.find("leak"), std::string::npos) << entry.first;
    // A whole document that ends in a multi-byte character is read as usual.
    ASSERT_TRUE(TagProbe::ParseItemText("<R><a>\xc3\xa9</a></R>", table));
    EXPECT_EQ(table, (ItemTable{{"a", "\xc3\xa9"}}));
}
