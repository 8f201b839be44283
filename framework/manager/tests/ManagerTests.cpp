// The component manager's parts on their own: identifiers, manifests, the
// export configuration and the metadata map.
#include <libmanager/BoundedXml.h>
#include <libmanager/Manifest.h>

#include "CMetadataMap.h"
#include "CXmlConfig.h"

#include "CommaLocale.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace libmanager;

TEST(Identifiers, ProperAndImproper)
{
    struct Case {
        const char* id;
        bool proper;
    } cases[] = {
        {"com.velquor.vk.IDataView/1.0", true},
        {"a/1", true},
        {"a/1.2.3-beta+7", true},
        {"a/1.0-rc.1", true},
        {"a/1.0.0.0", false},
        {"a/x1", false},
        {"a/1.0 ", false},
        {"a.b", false},
        {"a b/1.0", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsProperId(c.id), c.proper) << c.id;
}

namespace {
struct Parsed {
    bool ok;
    std::vector<std::shared_ptr<ExportData>> exports;
    std::vector<std::string> warnings;
};
Parsed Parse(const std::string& text)
{
    Parsed p;
    p.ok = ParseManifest(text, nullptr, p.exports, [&](const std::string& w) { p.warnings.push_back(w); });
    return p;
}
}  // namespace

TEST(Manifest, ExportsContractsMetadataAndImports)
{
    Parsed p = Parse(R"(<plugcfg version="2">
      <export>
        <contract>com.a.A/1.0</contract><contract>com.a.B/1.0</contract><contract>bad</contract>
        <id>com.a.X/1.0</id>
        <metadata><id>other</id><name>first</name><name>second</name><comment/></metadata>
        <import><property>P</property><contract>com.a.C/1.0</contract><many>True</many><optional>true</optional></import>
        <import><property>Q</property><contract>com.a.D/1.0</contract><many> true</many><optional>true </optional></import>
      </export>
      <export><id>com.a.Y/1.0.0.0</id></export>
      <export><contract>com.a.A/1.0</contract><id>com.a.Z/1</id><proxy>bad proxy</proxy></export>
    </plugcfg>)");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.exports.size(), 3u);
    EXPECT_EQ(p.exports[0]->contract, "com.a.A/1.0");
    EXPECT_EQ(p.exports[1]->contract, "com.a.B/1.0");
    EXPECT_EQ(p.exports[0]->metadata.at("id"), "com.a.X/1.0");
    EXPECT_EQ(p.exports[0]->metadata.at("name"), "second");
    EXPECT_EQ(p.exports[0]->metadata.at("comment"), "");
    ASSERT_EQ(p.exports[0]->imports.size(), 2u);
    EXPECT_FALSE(p.exports[0]->imports[0]->many);
    EXPECT_TRUE(p.exports[0]->imports[0]->optional);
    // Only the text "true" itself is true: a blank beside it makes it false.
    EXPECT_FALSE(p.exports[0]->imports[1]->many);
    EXPECT_FALSE(p.exports[0]->imports[1]->optional);
    // What the rest of the process parses is trimmed as before.
    EXPECT_TRUE(TiXmlBase::IsWhiteSpaceCondensed());
    EXPECT_EQ(p.exports[2]->id, "com.a.Z/1");
    EXPECT_EQ(p.exports[2]->proxy, "");
    EXPECT_EQ(p.warnings, (std::vector<std::string>{"String \"bad\" is not a proper id!",
                                                    "String \"com.a.Y/1.0.0.0\" is not a proper id!",
                                                    "String \"bad proxy\" is not a proper id!"}));
}

TEST(Manifest, RefusedManifests)
{
    const char* refused[] = {
        "<PlugCfg version=\"1\"/>",
        "<plugcfg version=\"1\"><export>",
        "<plugcfg><export><id>com.a.X/1.0</id><import><contract>com.a.C/1.0</contract></import></export></plugcfg>",
        "<plugcfg><export><id>com.a.X/1.0</id><import><property>P</property><contract>c</contract></import></export></plugcfg>",
    };
    for (const char* text : refused)
        EXPECT_FALSE(Parse(text).ok) << text;
    EXPECT_TRUE(Parse("<plugcfg version=\"1\"/>").ok);
}

TEST(Manifest, SectionIsReadFromTheFileWithoutLoadingIt)
{
    std::string text;
    ASSERT_TRUE(ReadManifestSection(MODULEHUB_LIBRARY, text));
    EXPECT_NE(text.find("<id>com.velquor.general.qvl.libmanager.LibManager/1.0</id>"), std::string::npos);
    EXPECT_FALSE(ReadManifestSection("/etc/hostname", text));
    EXPECT_FALSE(ReadManifestSection("/nonexistent", text));
}

TEST(XmlConfig, KeysSectionsLimitsAndErrors)
{
    qvl::Ref<CXmlConfig> config(new CXmlConfig);
    ASSERT_EQ(config->Parse(R"(<values>
        <key name="Level" value="12abc" min="1" max="10"/>
        <key name="Flag" value="TRUE"/>
        <key name="Range" min="1.5" max="1.0"/>
        <section name="Outer"><section name="Inner"><key name="Name" value="x" default="d"/></section></section>
        <section name="A"><key name="Level" value="abc"/></section>
      </values>)"),
              0);
    int level = 0;
    EXPECT_EQ(config->GetInt("Level", &level, 0), 0);
    EXPECT_EQ(level, 12);
    EXPECT_EQ(config->GetInt("A\\Level", &level, 0), 0);
    EXPECT_EQ(level, 0);
    qvl::Ref<qvl::IString> text;
    EXPECT_EQ(config->GetString("Outer\\Inner\\Name", text.OutParam(), 3), 0);
    EXPECT_STREQ(text->GetString(), "d");
    bool flag = false;
    EXPECT_EQ(config->GetBool("Flag", &flag, 0), -1);
    config->GetLastError(text.OutParam());
    EXPECT_STREQ(text->GetString(), "Cannot treat attribute value \"TRUE\" as boolean for key \"Flag\"");
    int value = 20;
    EXPECT_EQ(config->ClampInt("Level", &value), 0);
    EXPECT_EQ(value, 10);
    double d = 0.2;
    EXPECT_EQ(config->ClampDouble("Range", &d), 0);
    EXPECT_DOUBLE_EQ(d, 1.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(config->GetInt("Range", &level, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_RETURN_FAIL_IF_FAILED: [src/CXmlConfig:355]\n");
    config->GetLastError(text.OutParam());
    EXPECT_STREQ(text->GetString(), "Value-attribute is not presented for key \"Range\" in config.");
    // A key left out fails each typed read with its check line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(config->GetInt("Absent", &level, 0), -1);
    EXPECT_EQ(config->GetBool("Absent", &flag, 0), -1);
    EXPECT_EQ(config->GetDouble("Absent", &d, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QVL_RETURN_FAIL_IF_FAILED: [src/CXmlConfig:355]\n"
              "QVL_RETURN_FAIL_IF_FAILED: [src/CXmlConfig:371]\n"
              "QVL_RETURN_FAIL_IF_FAILED: [src/CXmlConfig:339]\n");
    config->GetLastError(text.OutParam());
    EXPECT_STREQ(text->GetString(), "Key \"Absent\" is not presented in config.");
    // A selector outside the four: nothing for a key that is there, the
    // key-absent failure for one that is not.
    text.Reset();
    EXPECT_EQ(config->GetString("Flag", text.OutParam(), 4), 0);
    EXPECT_FALSE(text);
    config->GetLastError(text.OutParam());
    EXPECT_STREQ(text->GetString(), "Key \"Absent\" is not presented in config.");
    EXPECT_EQ(config->GetString("Missing", text.OutParam(), 4), -1);
    config->GetLastError(text.OutParam());
    EXPECT_STREQ(text->GetString(), "Key \"Missing\" is not presented in config.");

    qvl::Ref<CXmlConfig> broken(new CXmlConfig);
    testing::internal::CaptureStdout();
    EXPECT_EQ(broken->Parse("<v>\n<section name=\"S\">\n  <key value=\"1\"/>\n</section>\n</v>"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_RETURN_FALSE_IF: [src/CXmlConfig:250]\n");
    broken->GetLastError(text.OutParam());
    EXPECT_STREQ(text->GetString(), "Failed to parse config, error at row 3, column 3.");
    EXPECT_EQ(broken->Parse("<v"), -1);
    broken->GetLastError(text.OutParam());
    EXPECT_STREQ(text->GetString(), "Cannot read config");
}

// Qt sets the user's own locale on Unix: numbers of an export's
// configuration and of its metadata still read and write with a decimal
// point under a locale whose decimal separator is a comma.
TEST(XmlConfig, NumbersKeepTheDecimalPointUnderAUsersLocale)
{
    qvltest::CommaLocale comma;
    ASSERT_TRUE(comma.Active());

    qvl::Ref<CXmlConfig> config(new CXmlConfig);
    ASSERT_EQ(config->Parse(R"(<values><key name="Scale" value="1.5" min="0.25" max="2.75"/></values>)"), 0);
    double scale = 0;
    EXPECT_EQ(config->GetDouble("Scale", &scale, 0), 0);
    EXPECT_EQ(scale, 1.5);
    double value = 3.5;
    EXPECT_EQ(config->ClampDouble("Scale", &value), 0);
    EXPECT_EQ(value, 2.75);
    config->SetDouble("Written", 0.125);
    qvl::Ref<qvl::IString> text;
    ASSERT_EQ(config->GetString("Written", text.OutParam(), 0), 0);
    EXPECT_STREQ(text->GetString(), "0.125");

    qvl::Ref<CMetadataMap> map(new CMetadataMap);
    map->SetDouble("d", 2.5);
    ASSERT_EQ(map->GetString("d", text.OutParam()), qvl::STATUS_KEY_FOUND);
    EXPECT_STREQ(text->GetString(), "2.5");
    double d = 0;
    EXPECT_EQ(map->GetDouble("d", &d), 0);
    EXPECT_EQ(d, 2.5);
}

// The metadata map and the export configuration read numbers as atof does
// in its decimal form: the number at the start of the text, with neither
// hexadecimal numbers nor infinity or not-a-number.
TEST(MetadataMap, DoublesAreReadInTheDecimalFormOfAtof)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"  -2.5e3x", -2500}, {"1e", 1},   {"1e+", 1}, {".5", 0.5}, {"-.", 0},
                 {"12,5", 12},         {"0x10", 0}, {"inf", 0}, {"nan", 0},  {"", 0}};
    qvl::Ref<CMetadataMap> map(new CMetadataMap);
    qvl::Ref<CXmlConfig> config(new CXmlConfig);
    for (const auto& c : cases) {
        map->SetString("d", c.text);
        config->SetString("d", c.text);
        double fromMap = -1, fromConfig = -1;
        EXPECT_EQ(map->GetDouble("d", &fromMap), 0);
        EXPECT_EQ(config->GetDouble("d", &fromConfig, 0), 0);
        EXPECT_EQ(fromMap, c.value) << '"' << c.text << '"';
        EXPECT_EQ(fromConfig, c.value) << '"' << c.text << '"';
    }
}

TEST(MetadataMap, TextsNumbersSubMapsAndIterators)
{
    qvl::Ref<CMetadataMap> map(new CMetadataMap({{"name", "Demo"}, {"id", "com.a.X/1.0"}}));
    qvl::Ref<qvl::ISimpleMapIterator> it;
    ASSERT_EQ(map->GetIterator(it.OutParam()), 0);
    map.Reset();  // the iterator keeps its map
    EXPECT_STREQ(it->GetKey(), "id");
    EXPECT_EQ(it->Next(), 0);
    EXPECT_STREQ(it->GetValue(), "Demo");
    EXPECT_EQ(it->Next(), -1);
    EXPECT_EQ(it->GetKey(), nullptr);

    qvl::Ref<CMetadataMap> m(new CMetadataMap);
    m->SetInt("i", -5);
    m->SetDouble("d", 0.1);
    m->SetString("t", "12abc");
    m->SetString("A\\x", "1");
    m->SetString("A\\y\\z", "2");
    m->SetString("AB\\w", "3");
    int i = 0;
    double d = 0;
    EXPECT_EQ(m->GetInt("i", &i), 0);
    EXPECT_EQ(i, -5);
    EXPECT_EQ(m->GetInt("t", &i), 0);
    EXPECT_EQ(i, 12);
    qvl::Ref<qvl::IString> s;
    EXPECT_EQ(m->GetString("d", s.OutParam()), 102);
    EXPECT_STREQ(s->GetString(), "0.1");
    EXPECT_EQ(m->GetDouble("missing", &d), 101);
    qvl::Ref<qvl::ISimpleMap> sub;
    EXPECT_EQ(m->GetSubMap("A", sub.OutParam()), 102);
    EXPECT_EQ(sub->GetString("y\\z", s.OutParam()), 102);
    EXPECT_EQ(sub->GetString("w", s.OutParam()), 101);
    EXPECT_EQ(m->GetSubMap("Q", sub.OutParam()), 101);
}

// The nesting that the bounded reader counts is the nesting that TinyXML
// builds: markup that holds no elements must neither add levels nor take
// any away (a "</a>" inside a comment would otherwise hide a level).
TEST(BoundedXml, CountsNestingAsTinyXmlReadsIt)
{
    const struct {
        const char* text;
        int depth;
    } cases[] = {
        {"", 0},
        {"<a/>", 1},
        {"<a><b/><b></b></a>", 2},
        {"<?xml version=\"1.0\"?><a><b><c/></b></a>", 3},
        {"<a><!-- <b><b><b> --></a>", 1},
        {"<a><!-- </a> --><b><c/></b></a>", 3},
        {"<a><![CDATA[ </a></a> <b><b> ]]><b/></a>", 2},
        {"<a x=\"></a>\" y='/>'><b/></a>", 2},
        {"<a>< </a><b><c/></b></a>", 3},
        {"<!DOCTYPE a><a><?pi </a>?><b/></a>", 2},
        {"<a>text / > <b>more</b></a>", 2},
        {"<?xml version=\"></a>\"?><a/>", 9},  // where the declaration ends is unclear: too deep
    };
    for (const auto& c : cases) {
        EXPECT_EQ(libmanager::BoundedXml::NestingDepth(c.text, 8), c.depth) << c.text;
        // The scan stops once past the limit.
        EXPECT_EQ(libmanager::BoundedXml::NestingDepth(c.text, 1), std::min(c.depth, 2)) << c.text;
    }
}

// Files that once crashed or hung the start: each is refused with a reason,
// quickly and without touching the stack or memory in proportion to it.
TEST(BoundedXml, RefusesWhatTinyXmlCannotReadSafely)
{
    const qvltest::ScratchFolder scratch("bounded-xml");
    const std::string dir = scratch.String();
    const int levels = 100000;
    std::string deep;
    for (int i = 0; i < levels; ++i)
        deep += "<section name=\"s\">";
    for (int i = 0; i < levels; ++i)
        deep += "</section>";
    std::string allowed;
    for (int i = 0; i < libmanager::BoundedXml::kMaxDepth; ++i)
        allowed += "<s>";
    for (int i = 0; i < libmanager::BoundedXml::kMaxDepth; ++i)
        allowed += "</s>";
    std::ofstream(dir + "/deep.xml") << deep;
    std::ofstream(dir + "/allowed.xml") << allowed;
    std::ofstream(dir + "/crlf.xml") << "<a>\r\n<b v=\"1\"/>\r\n</a>\r\n";
    std::ofstream(dir + "/broken.xml") << "<a><b></a>";
    std::filesystem::create_directories(dir + "/folder.xml");
    ::mkfifo((dir + "/fifo.xml").c_str(), 0600);
    {
        std::ofstream big(dir + "/big.xml");
        big << "<a>";
    }
    std::filesystem::resize_file(dir + "/big.xml", libmanager::BoundedXml::kMaxBytes + 1);

    const struct {
        const char* name;
        bool loads;
        const char* why;
    } cases[] = {
        {"allowed.xml", true, ""},
        {"crlf.xml", true, ""},
        {"deep.xml", false, "elements nested deeper than 256 levels"},
        {"broken.xml", false, "not well formed"},
        {"folder.xml", false, "not a regular file"},
        {"fifo.xml", false, "not a regular file"},
        {"big.xml", false, "larger than 16777216 bytes"},
        {"absent.xml", false, "No such file or directory"},
    };
    for (const auto& c : cases) {
        TiXmlDocument document;
        std::string why;
        EXPECT_EQ(libmanager::BoundedXml::LoadFile(document, dir + "/" + c.name, &why), c.loads) << c.name;
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.name << ": " << why;
        if (c.loads) {
            ASSERT_NE(document.RootElement(), nullptr) << c.name;
        }
    }
    TiXmlDocument crlf;
    ASSERT_TRUE(libmanager::BoundedXml::LoadFile(crlf, dir + "/crlf.xml"));
    EXPECT_STREQ(crlf.RootElement()->FirstChildElement("b")->Attribute("v"), "1");
    EXPECT_EQ(crlf.RootElement()->FirstChildElement("b")->Row(), 2);
}

// A file that the program reads and writes back is taken only as one
// well-formed document: TinyXML alone stops, without an error, at what
// follows the first root element. LoadFile keeps reading as TinyXML does.
TEST(BoundedXml, LoadDocumentTakesOneWholeDocument)
{
    const qvltest::ScratchFolder scratch("bounded-document");
    const std::string root = "<a><b/></a>";
    const struct {
        const char* name;
        std::string text;
        const char* why;  // empty: loads
        bool firstRoot;   // LoadFile reads it
    } cases[] = {
        {"plain", root, "", true},
        {"around", "<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE a>\n" + root + "\n<!-- after -->\n<?pi x?>\n\n", "",
         true},
        {"second-root", root + "<a/>", "not well formed: 2 root elements", true},
        {"text-after", root + " tail", "not well formed: text after the root element at byte 12", true},
        {"zero-after", root + std::string(3, '\0'), "not well formed: text after the root element at byte 11", true},
        {"zero-inside", "<a>" + std::string(1, '\0') + "</a>", "not well formed", false},
        {"late-declaration", root + "<?xml version=\"1.0\"?>", "not well formed: an XML declaration that is not", true},
        {"unknown-markup", root + "<!ELEMENT a ANY>", "not well formed: markup \"<!ELEMENT", true},
        {"declaration-quote", "<?xml version=\"1.0'?>" + root,
         "not well formed: the XML declaration has a quote without its partner", false},
    };
    for (const auto& c : cases) {
        const std::string path = scratch.String() + "/" + c.name + ".xml";
        std::ofstream(path, std::ios::binary) << c.text;
        TiXmlDocument document;
        std::string why;
        const bool loads = std::string(c.why).empty();
        EXPECT_EQ(libmanager::BoundedXml::LoadDocument(document, path, &why), loads) << c.name << ": " << why;
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.name << ": " << why;
        TiXmlDocument first;
        EXPECT_EQ(libmanager::BoundedXml::LoadFile(first, path, &why), c.firstRoot) << c.name << ": " << why;
    }
}

// A text that ends inside a multi-byte character: TinyXML steps over the whole
// character and once read on past the text's end. Each buffer below holds a
// closing tag just where that step lands, behind the text's terminating zero;
// read there, it would make the cut text a well-formed document.
TEST(BoundedXml, ReadsNothingPastTheEndOfTheText)
{
    const std::string buffers[] = {
        std::string("<a>\xC3\0</a>", 9),
        std::string("<a>\xE2\0x</a>", 10),
        std::string("<a>\xF0\0xx</a>", 11),
    };
    for (const std::string& buffer : buffers) {
        std::string text = buffer;
        text.resize(4);  // "<a>" and the first byte of a character; the rest stays in the buffer
        for (TiXmlEncoding encoding : {TIXML_ENCODING_UTF8, TIXML_DEFAULT_ENCODING}) {
            TiXmlDocument document;
            std::string why;
            EXPECT_FALSE(libmanager::BoundedXml::Parse(document, text, &why, encoding)) << buffer.size();
            EXPECT_EQ(why.rfind("not well formed", 0), 0u) << why;
        }
    }
    TiXmlDocument whole;
    ASSERT_TRUE(libmanager::BoundedXml::Parse(whole, "<a>\xC3\xA9</a>", nullptr, TIXML_ENCODING_UTF8));
    EXPECT_STREQ(whole.RootElement()->GetText(), "\xC3\xA9");
}
