// The component manager's parts on their own: identifiers, manifests, the
// export configuration and the metadata map.
#include <libmanager/Manifest.h>

#include "CMetadataMap.h"
#include "CXmlConfig.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(p.exports[0]->imports.size(), 1u);
    EXPECT_FALSE(p.exports[0]->imports[0]->many);
    EXPECT_TRUE(p.exports[0]->imports[0]->optional);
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
