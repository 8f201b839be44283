// The settings store and its factory, driven through the plug-in the way the
// component manager drives it, over files that python3's xml.etree writes.
#include <config/IConfig.h>
#include <qvl/interfaces/IPlugin.h>

#include "Installation.h"
#include "ScratchFolder.h"
#include "ServiceTestDoubles.h"
#include "ShellAndFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using qvl::Ref;
using svctest::CRecordingCrashDumpServer;
using svctest::CRecordingLogger;

namespace {

const char* kFactoryId = "com.velquor.general.config.CXMLConfigFactory/1.0";

using qvltest::Env;
using qvltest::Exists;
using qvltest::ReadFile;
using qvltest::Shell;

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Puts the named environment variables back as they were.
class EnvironmentScope {
public:
    explicit EnvironmentScope(std::vector<std::string> names)
    {
        for (const std::string& name : names) {
            const char* value = std::getenv(name.c_str());
            m_saved.emplace_back(name, value != nullptr ? std::make_unique<std::string>(value) : nullptr);
        }
    }
    ~EnvironmentScope()
    {
        for (const auto& saved : m_saved) {
            if (saved.second)
                ::setenv(saved.first.c_str(), saved.second->c_str(), 1);
            else
                ::unsetenv(saved.first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<std::string>>> m_saved;
};

std::string Text(qvl::IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : "<null>"; }

class KeyLedgerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string plugin = Env("QVL_BIN_DIR") + "/plugins/KeyLedger.qvllib";
        s_library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
        using GetExportFn = int (*)(const char*, qvl::IObject**);
        auto getExport = reinterpret_cast<GetExportFn>(dlsym(s_library, "GetExport"));
        ASSERT_NE(getExport, nullptr);
        Ref<qvl::IObject> object;
        ASSERT_EQ(getExport(kFactoryId, object.OutParam()), 0);
        s_factory = new Ref<config::IConfigFactory>(qvl::QueryRef<config::IConfigFactory>(object.Get()));
        s_scratch = std::make_unique<qvltest::ScratchFolder>("keyledger-files");
        s_files = s_scratch->String();
        int status = -1;
        Shell("python3 '" + Env("QVL_TEST_DATA") + "/config_files.py' make '" + s_files + "'", &status);
        ASSERT_EQ(status, 0);
    }
    static void TearDownTestSuite()
    {
        delete s_factory;
        s_factory = nullptr;
        s_scratch.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_factory != nullptr && *s_factory);
        factory = *s_factory;
        importer = qvl::QueryRef<qvl::IImportsContainer>(factory.Get());
        ASSERT_TRUE(importer);
        logger = new CRecordingLogger();
        crashes = new CRecordingCrashDumpServer();
        svctest::SetImport(importer.Get(), "String", svctest::Strings().Get());
        svctest::SetImport(importer.Get(), "CrashDumpServer", crashes.Get());
        svctest::SetImport(importer.Get(), "Logger", logger.Get());
        dir = scratch.String();
    }
    void TearDown() override
    {
        importer->OnShutdown();
        importer->ReleaseImports();
    }

    Ref<config::IConfig1> Open(const std::string& path, const int32_t* version = nullptr)
    {
        Ref<config::IConfig1> store;
        EXPECT_EQ(factory->OpenConfig(store.OutParam(), path.c_str(), version), 0);
        return store;
    }
    static std::string LastError(config::IConfig1* store)
    {
        Ref<qvl::IString> text;
        store->GetLastError(text.OutParam());
        return Text(text.Get());
    }
    static std::string Value(config::IConfig1* store, const char* key, int attribute = 0)
    {
        Ref<qvl::IString> text;
        if (store->GetString(key, text.OutParam(), attribute) != 0)
            return "<fail>";
        return Text(text.Get());
    }
    static std::string Case(const std::string& name) { return s_files + "/" + name; }

    struct PathCase {
        const char* configured;
        std::string expected;
    };
    // Each configured "AppConfigPath" gives the application store the path.
    void ExpectAppConfigPaths(const std::vector<PathCase>& cases);

    // Declared first, so that it goes last: every store is closed by then.
    qvltest::ScratchFolder scratch{"keyledger-work"};
    Ref<config::IConfigFactory> factory;
    Ref<qvl::IImportsContainer> importer;
    Ref<CRecordingLogger> logger;
    Ref<CRecordingCrashDumpServer> crashes;
    std::string dir;

    static void* s_library;
    static Ref<config::IConfigFactory>* s_factory;
    static std::unique_ptr<qvltest::ScratchFolder> s_scratch;
    static std::string s_files;
};
void* KeyLedgerTest::s_library = nullptr;
Ref<config::IConfigFactory>* KeyLedgerTest::s_factory = nullptr;
std::unique_ptr<qvltest::ScratchFolder> KeyLedgerTest::s_scratch;
std::string KeyLedgerTest::s_files;

TEST_F(KeyLedgerTest, ReadsPythonWrittenFile)
{
    Ref<config::IConfig1> store = Open(Case("mixed.xml"));
    ASSERT_EQ(store->Load(), 0) << LastError(store.Get());
    EXPECT_EQ(Value(store.Get(), "TopLevel"), "root value");
    EXPECT_EQ(Value(store.Get(), "GUI\\Geometry\\State"), "Fish & Chips <\"quoted\"> 'single'");
    EXPECT_EQ(Value(store.Get(), "GUI\\Geometry\\State", 1), "0");
    EXPECT_EQ(Value(store.Get(), "GUI\\Geometry\\State", 2), "100");
    EXPECT_EQ(Value(store.Get(), "GUI\\Geometry\\State", 3), "50");
    EXPECT_EQ(Value(store.Get(), "GUI\\Geometry\\Tabs"), "a\tb\nc");
    EXPECT_EQ(Value(store.Get(), "GUI\\Dup"), "second") << "a later duplicate wins";
    EXPECT_EQ(Value(store.Get(), "GUI\\Merged"), "yes") << "sections of one name merge";
    EXPECT_EQ(Value(store.Get(), "Numbers\\EmptyValue"), "");
    EXPECT_EQ(Value(store.Get(), "Unicode\\Name"), "Smaragd \u00e9\u00e8 \u2713");
    EXPECT_EQ(Value(store.Get(), "gui\\Dup"), "<fail>") << "names are case-sensitive";
    EXPECT_EQ(LastError(store.Get()), "Key \"gui\\Dup\" is not presented in config.");
}

TEST_F(KeyLedgerTest, TypedReadsAndClamps)
{
    Ref<config::IConfig1> store = Open(Case("mixed.xml"));
    ASSERT_EQ(store->Load(), 0);
    struct {
        const char* key;
        int result;
        bool value;
    } bools[] = {{"Numbers\\Bool_true", 0, true},
                 {"Numbers\\Bool_false", 0, false},
                 {"Numbers\\Bool_True", -1, true},
                 {"Numbers\\Bool_1", -1, true},
                 {"Numbers\\Bool_yes", -1, true}};
    for (const auto& c : bools) {
        bool out = true;
        EXPECT_EQ(store->GetBool(c.key, &out, 0), c.result) << c.key;
        EXPECT_EQ(out, c.value) << c.key;
    }
    EXPECT_EQ(LastError(store.Get()), "Cannot treat attribute value \"yes\" as boolean for key \"Numbers\\Bool_yes\"");

    int i = -1;
    EXPECT_EQ(store->GetInt("Numbers\\Int", &i, 0), 0);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(store->GetInt("Numbers\\Word", &i, 0), 0);
    EXPECT_EQ(i, 0);
    double d = 0;
    EXPECT_EQ(store->GetDouble("Numbers\\Double", &d, 0), 0);
    EXPECT_EQ(d, -25.0);
    float f = 0;
    EXPECT_EQ(store->GetFloat("Numbers\\Double", &f, 0), 0);
    EXPECT_EQ(f, -25.0f);
    // atof's decimal form: the number at the start, no hexadecimal, no
    // infinity or not-a-number.
    const struct {
        const char* text;
        double value;
    } doubles[] = {{"  -2.5e3x", -2500}, {"1e", 1}, {".5", 0.5}, {"12,5", 12}, {"0x10", 0}, {"inf", 0}, {"nan", 0}};
    for (const auto& c : doubles) {
        store->SetString("Numbers\\Read", c.text);
        d = -1;
        EXPECT_EQ(store->GetDouble("Numbers\\Read", &d, 0), 0);
        EXPECT_EQ(d, c.value) << c.text;
    }
    EXPECT_EQ(store->GetInt("Numbers\\Int", nullptr, 0), -1);

    // Only a default: the value is missing, the default is there.
    i = 99;
    EXPECT_EQ(store->GetInt("Numbers\\OnlyDefault", &i, 0), -1);
    EXPECT_EQ(i, 99);
    EXPECT_EQ(LastError(store.Get()), "Value-attribute is not presented for key \"Numbers\\OnlyDefault\" in config.");
    EXPECT_EQ(store->GetInt("Numbers\\OnlyDefault", &i, 3), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(LastError(store.Get()), "Value-attribute is not presented for key \"Numbers\\OnlyDefault\" in config.")
        << "a successful read keeps the earlier error";

    // A selector outside 0..3: GetString succeeds without a text, a typed
    // getter reads nothing.
    Ref<qvl::IString> untouched;
    EXPECT_EQ(store->GetString("Numbers\\Int", untouched.OutParam(), 4), 0);
    EXPECT_FALSE(untouched);
    EXPECT_EQ(store->GetInt("Numbers\\Int", &i, 4), -1);

    struct {
        const char* key;
        int in;
        int out;
    } clamps[] = {{"Numbers\\Int", 7, 5}, {"Numbers\\Int", 3, 5}};
    for (const auto& c : clamps) {
        int v = c.in;
        EXPECT_EQ(store->ClampInt(c.key, &v), 0);
        EXPECT_EQ(v, c.out) << c.in;
    }
    for (auto [in, out] : {std::pair<double, double>{-5, 0}, {150, 100}, {50, 50}}) {
        double v = in;
        EXPECT_EQ(store->ClampDouble("GUI\\Geometry\\State", &v), 0);
        EXPECT_EQ(v, out) << in;
    }
    float fv = 20;
    EXPECT_EQ(store->ClampFloat("Numbers\\Double", &fv), 0);
    EXPECT_EQ(fv, 10.0f);
    int v = 1;
    EXPECT_EQ(store->ClampInt("Numbers\\Word", &v), -1) << "no min";
    EXPECT_EQ(v, 1);
    EXPECT_EQ(store->ClampInt("Numbers\\Word", nullptr), -4);
}

TEST_F(KeyLedgerTest, SettersKeepBoundsAndWriteText)
{
    Ref<config::IConfig1> store = Open(dir + "/config.xml");
    ASSERT_EQ(store->SetDouble("N\\Third", 1.0 / 3.0), 0);
    ASSERT_EQ(store->SetDouble("N\\Tenth", 0.1), 0);
    ASSERT_EQ(store->SetDouble("N\\Hundred", 100), 0);
    ASSERT_EQ(store->SetInt("N\\Int", -42), 0);
    ASSERT_EQ(store->SetBool("N\\Flag", true), 0);
    EXPECT_EQ(Value(store.Get(), "N\\Third"), "0.3333333333333333");
    EXPECT_EQ(Value(store.Get(), "N\\Tenth"), "0.1");
    EXPECT_EQ(Value(store.Get(), "N\\Hundred"), "100");
    EXPECT_EQ(Value(store.Get(), "N\\Int"), "-42");
    EXPECT_EQ(Value(store.Get(), "N\\Flag"), "true");

    WriteFile(dir + "/bounded.xml",
              "<config version=\"1.0\"><section name=\"A\"><key name=\"k\" max=\"9\" min=\"1\" default=\"5\" "
              "value=\"3\" /></section></config>");
    Ref<config::IConfig1> bounded = Open(dir + "/bounded.xml");
    ASSERT_EQ(bounded->Load(), 0);
    ASSERT_EQ(bounded->SetInt("A\\k", 4), 0);
    ASSERT_EQ(bounded->SaveConfig(), 0);
    EXPECT_EQ(ReadFile(dir + "/bounded.xml"),
              "<config version=\"1.0\">\n    <section name=\"A\">\n        <key name=\"k\" value=\"4\" default=\"5\" "
              "min=\"1\" max=\"9\" />\n    </section>\n</config>\n");
}

TEST_F(KeyLedgerTest, WrittenLayout)
{
    Ref<config::IConfig1> store = Open(dir + "/config.xml");
    ASSERT_EQ(store->SetString("GUI\\Geometry\\Pos\\X", "10"), 0);
    ASSERT_EQ(store->SaveConfig(), 0);
    EXPECT_EQ(ReadFile(dir + "/config.xml"),
              "<config version=\"1.0\">\n"
              "    <section name=\"GUI\">\n"
              "        <section name=\"Geometry\">\n"
              "            <section name=\"Pos\">\n"
              "                <key name=\"X\" value=\"10\" />\n"
              "            </section>\n"
              "        </section>\n"
              "    </section>\n"
              "</config>\n");

    Ref<config::IConfig1> order = Open(dir + "/order.xml");
    ASSERT_EQ(order->SetString("A\\a", "2"), 0);
    ASSERT_EQ(order->SetString("A\\B\\x", "1"), 0);
    ASSERT_EQ(order->SaveConfig(), 0);
    EXPECT_EQ(ReadFile(dir + "/order.xml"),
              "<config version=\"1.0\">\n"
              "    <section name=\"A\">\n"
              "        <section name=\"B\">\n"
              "            <key name=\"x\" value=\"1\" />\n"
              "        </section>\n"
              "        <key name=\"a\" value=\"2\" />\n"
              "    </section>\n"
              "</config>\n");
}

// What the store writes, read by python's own XML parser and by xmllint,
// gives back every value the store holds; and the store reads it back.
TEST_F(KeyLedgerTest, SavedFileReadsBackElsewhere)
{
    Ref<config::IConfig1> store = Open(Case("mixed.xml"));
    ASSERT_EQ(store->Load(), 0);
    ASSERT_EQ(store->SetString("Edge\\Amp", "a&b<c>\"d\"'e' &#x41; &amp;"), 0);
    ASSERT_EQ(store->SetString("Edge\\Spaces", "  two  spaces  "), 0);
    Ref<config::IConfig1> copy = Open(dir + "/config.xml");
    // Carry every key over by reading and writing through the interface.
    const char* paths[] = {
        "TopLevel",        "GUI\\Geometry\\State", "GUI\\Geometry\\Tabs", "GUI\\Dup",  "GUI\\Merged", "Numbers\\Int",
        "Numbers\\Double", "Numbers\\EmptyValue",  "Unicode\\Name",       "Edge\\Amp", "Edge\\Spaces"};
    std::vector<std::string> expected;
    for (const char* path : paths) {
        const std::string value = Value(store.Get(), path);
        ASSERT_EQ(copy->SetString(path, value.c_str()), 0);
        std::string line = std::string(path) + "\tvalue\t";
        for (char c : value) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                line += hex;
            } else {
                line += c;
            }
        }
        expected.push_back(line);
    }
    ASSERT_EQ(copy->SaveConfig(), 0) << LastError(copy.Get());
    std::sort(expected.begin(), expected.end());
    std::string joined;
    for (const std::string& line : expected)
        joined += line + "\n";

    int status = -1;
    const std::string dumped =
        Shell("python3 '" + Env("QVL_TEST_DATA") + "/config_files.py' dump '" + dir + "/config.xml'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dumped, joined);
    Shell("xmllint --noout '" + dir + "/config.xml' 2>&1", &status);
    EXPECT_EQ(status, 0) << "xmllint refuses the written file";

    Ref<config::IConfig1> again = Open(dir + "/config.xml");
    ASSERT_EQ(again->Load(), 0);
    for (const char* path : paths)
        EXPECT_EQ(Value(again.Get(), path), Value(store.Get(), path)) << path;
}

TEST_F(KeyLedgerTest, VersionChecks)
{
    const int32_t v12[] = {1, 2};
    struct {
        const char* file;
        int result;
        const char* error;
    } cases[] = {
        {"version_1_5.xml", 0, ""},
        {"version_1_2extra.xml", 0, ""},
        {"version_1_1.xml", -1, "Config of outdated minor version: 1.1 provided, but 1.2 or above expected!"},
        {"version_2_0.xml", -1, "Config is of different major version: 2.0 provided, but 1.2 expected."},
        {"version_1.xml", -1, "Version attribute is not correctly specified."},
        {"version_none.xml", -1, "Root element has no version attribute."},
    };
    for (const auto& c : cases) {
        Ref<config::IConfig1> store = Open(Case("mixed.xml"), v12);
        ASSERT_EQ(store->Load(), 0);
        Ref<config::IConfig1> checked = Open(Case(c.file), v12);
        EXPECT_EQ(checked->Load(), c.result) << c.file;
        EXPECT_EQ(LastError(checked.Get()), c.error) << c.file;
        Ref<config::IConfig1> unchecked = Open(Case(c.file));
        EXPECT_EQ(unchecked->Load(), 0) << c.file;
        EXPECT_NE(Value(unchecked.Get(), "V\\K"), "<fail>");
    }
    // A failed check keeps what an earlier Load read.
    Ref<config::IConfig1> store = Open(Case("mixed.xml"), v12);
    ASSERT_EQ(store->Load(), 0);
    std::string path = Case("version_2_0.xml");
    Ref<config::IConfig1> other = Open(path, v12);
    EXPECT_EQ(other->Load(), -1);
    EXPECT_EQ(Value(store.Get(), "TopLevel"), "root value");

    // Whatever the version read, the saved file says 1.0, so a store that
    // expects 2.0 refuses it.
    Ref<config::IConfig1> saved = Open(dir + "/saved.xml");
    ASSERT_EQ(saved->SetString("K", "1"), 0);
    ASSERT_EQ(saved->SaveConfig(), 0);
    const int32_t v20[] = {2, 0};
    Ref<config::IConfig1> newer = Open(dir + "/saved.xml", v20);
    EXPECT_EQ(newer->Load(), -1);
    EXPECT_EQ(LastError(newer.Get()), "Config is of different major version: 1.0 provided, but 2.0 expected.");
}

TEST_F(KeyLedgerTest, NamelessElementsReportTheirPlace)
{
    for (const char* name : {"nameless_key", "nameless_section"}) {
        std::istringstream pos(ReadFile(Case(std::string(name) + ".pos")));
        int row = 0;
        int column = 0;
        pos >> row >> column;
        Ref<config::IConfig1> store = Open(Case(std::string(name) + ".xml"));
        EXPECT_EQ(store->Load(), -1) << name;
        EXPECT_EQ(LastError(store.Get()), "Failed to parse config, error at row " + std::to_string(row) + ", column " +
                                              std::to_string(column) + ".")
            << name;
    }
    Ref<config::IConfig1> key = Open(Case("nameless_key.xml"));
    key->Load();
    EXPECT_EQ(Value(key.Get(), "Outer\\First"), "1") << "keys before the faulty element stay";
    Ref<config::IConfig1> section = Open(Case("nameless_section.xml"));
    section->Load();
    EXPECT_EQ(Value(section.Get(), "Kept"), "1");
    EXPECT_EQ(Value(section.Get(), "Outer\\Inside"), "2");
}

TEST_F(KeyLedgerTest, MissingFileAndEmptySave)
{
    const std::string path = dir + "/absent.xml";
    Ref<config::IConfig1> store = Open(path);
    EXPECT_EQ(store->Load(), -1);
    EXPECT_EQ(LastError(store.Get()), "Cannot load file \"" + path + "\".");
    EXPECT_EQ(Value(store.Get(), "Any"), "<fail>");
    EXPECT_EQ(store->SaveConfig(), 0);
    EXPECT_EQ(LastError(store.Get()), "");
    EXPECT_FALSE(Exists(path));
    ASSERT_FALSE(logger->entries.empty());
    EXPECT_EQ(logger->entries.back().message, "Empty values, skipping config saving");
    EXPECT_EQ(logger->entries.back().level, qvl::LOG_INFO);

    Ref<config::IConfig1> noRoot = Open(Case("no_root.xml"));
    EXPECT_EQ(noRoot->Load(), -1);
}

// Keys directly under the root, and paths with empty parts, are written so
// that they come back as they were.
TEST_F(KeyLedgerTest, RootLevelKeysSave)
{
    Ref<config::IConfig1> store = Open(dir + "/config.xml");
    const char* paths[] = {"Top", "", "A\\", "\\lead", "A\\\\B", "A\\B\\c"};
    for (const char* path : paths)
        ASSERT_EQ(store->SetString(path, path), 0);
    ASSERT_EQ(store->SaveConfig(), 0) << LastError(store.Get());
    Ref<config::IConfig1> again = Open(dir + "/config.xml");
    ASSERT_EQ(again->Load(), 0);
    for (const char* path : paths)
        EXPECT_EQ(Value(again.Get(), path), path) << path;
    int status = -1;
    Shell("xmllint --noout '" + dir + "/config.xml' 2>&1", &status);
    EXPECT_EQ(status, 0);
}

TEST_F(KeyLedgerTest, SaveLogsUnderTheFactory)
{
    Ref<config::IConfig1> store = Open(dir + "/config.xml");
    ASSERT_EQ(store->SetString("A\\b", "1"), 0);
    logger->entries.clear();
    ASSERT_EQ(store->SaveConfig(), 0);
    ASSERT_EQ(logger->entries.size(), 2u);
    EXPECT_EQ(logger->entries[0].level, qvl::LOG_TRACE);
    EXPECT_EQ(logger->entries[0].message, "");
    EXPECT_EQ(logger->entries[1].message, "Saved document ok");
    for (const auto& e : logger->entries) {
        EXPECT_EQ(e.channel, "Main");
        EXPECT_EQ(e.source, kFactoryId);
        EXPECT_EQ(e.function, "config::CXmlConfig::SaveConfig");
    }

    // A folder in place of the file: the write fails, nothing else changes.
    Ref<config::IConfig1> blocked = Open(dir + "/folder.xml");
    ::mkdir((dir + "/folder.xml").c_str(), 0755);
    ASSERT_EQ(blocked->SetString("A\\b", "1"), 0);
    EXPECT_EQ(blocked->SaveConfig(), -1);
    EXPECT_EQ(LastError(blocked.Get()), "Cannot save to file " + dir + "/folder.xml.");
    EXPECT_EQ(logger->entries.back().level, qvl::LOG_ERROR);
    EXPECT_EQ(logger->entries.back().message, "Cannot save to file " + dir + "/folder.xml.");
}

// Every entry of the folder, hidden ones too (a save's temporary is one).
std::vector<std::string> List(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A save that stops part way (here: the file-size limit, as a full disk
// would) leaves the old file whole and no stray temporary beside it.
TEST_F(KeyLedgerTest, InterruptedSaveKeepsOldFile)
{
    const std::string path = dir + "/config.xml";
    Ref<config::IConfig1> store = Open(path);
    ASSERT_EQ(store->SetString("Old\\Key", "old"), 0);
    ASSERT_EQ(store->SaveConfig(), 0);
    const std::string before = ReadFile(path);
    ::link(path.c_str(), (dir + "/hardlink").c_str());

    ASSERT_EQ(store->SetString("Big\\Key", std::string(64 * 1024, 'x').c_str()), 0);
    struct rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int result = store->SaveConfig();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(List(dir), (std::vector<std::string>{"config.xml", "hardlink"}));

    // A successful save replaces the file instead of rewriting it in place.
    ASSERT_EQ(store->SaveConfig(), 0);
    EXPECT_EQ(ReadFile(dir + "/hardlink"), before);
    EXPECT_NE(ReadFile(path), before);
}

TEST_F(KeyLedgerTest, UnreadableFileIsKeptBeforeFirstSave)
{
    const std::string path = dir + "/config.xml";
    const std::string broken = ReadFile(Case("broken.xml"));
    WriteFile(path, broken);
    Ref<config::IConfig1> store = Open(path);
    EXPECT_EQ(store->Load(), -1);
    ASSERT_EQ(store->SetString("Style\\FontWeight", "50"), 0);
    logger->entries.clear();
    ASSERT_EQ(store->SaveConfig(), 0);
    std::vector<std::string> names = List(dir);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "config.xml");
    EXPECT_EQ(names[1].rfind("config.xml.unreadable-", 0), 0u) << names[1];
    EXPECT_EQ(ReadFile(dir + "/" + names[1]), broken);
    bool logged = false;
    for (const auto& e : logger->entries)
        logged = logged || (e.level == qvl::LOG_WARN && e.message.find(names[1]) != std::string::npos);
    EXPECT_TRUE(logged);

    // One copy only: the next save overwrites the file it wrote itself.
    ASSERT_EQ(store->SaveConfig(), 0);
    EXPECT_EQ(List(dir).size(), 2u);
    Ref<config::IConfig1> again = Open(path);
    EXPECT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "Style\\FontWeight"), "50");
}

// What the store saves, its own reader takes: a file just under the
// reader's size bound whose text grows when it is written out (every
// apostrophe of a value becomes "&apos;") is not saved over the file that
// still loads; the save fails, says why, and the old file stays.
TEST_F(KeyLedgerTest, SaveThatTheReaderWouldRefuseIsNotMade)
{
    const std::string path = dir + "/config.xml";
    const size_t bound = 16u << 20;
    const std::string head =
        "<config version=\"1.0\">\n    <section name=\"A\">\n        <key name=\"quotes\" value=\"";
    const std::string tail = "\" />\n    </section>\n</config>\n";
    WriteFile(path, head + std::string(bound - 1024 - head.size() - tail.size(), '\'') + tail);
    const std::string before = ReadFile(path);
    ASSERT_LT(before.size(), bound);

    Ref<config::IConfig1> store = Open(path);
    ASSERT_EQ(store->Load(), 0) << LastError(store.Get());
    ASSERT_EQ(store->SetString("A\\Changed", "1"), 0);
    logger->entries.clear();
    EXPECT_EQ(store->SaveConfig(), -1);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(List(dir), std::vector<std::string>{"config.xml"});
    const std::string error = LastError(store.Get());
    EXPECT_EQ(error.rfind("Cannot save to file " + path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("16777216"), std::string::npos) << error;
    ASSERT_FALSE(logger->entries.empty());
    EXPECT_EQ(logger->entries.back().level, qvl::LOG_ERROR);
    EXPECT_EQ(logger->entries.back().message, error);

    Ref<config::IConfig1> again = Open(path);
    EXPECT_EQ(again->Load(), 0) << "the file that the last start read still loads";

    // Once the settings fit again, they are saved.
    ASSERT_EQ(store->SetString("A\\quotes", "few ' left"), 0);
    EXPECT_EQ(store->SaveConfig(), 0) << LastError(store.Get());
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "A\\quotes"), "few ' left");
    EXPECT_EQ(Value(again.Get(), "A\\Changed"), "1");
}

// An unreadable file is kept aside without copying its bytes: a sparse file
// of a gigabyte (a few blocks on disk) fills no disk and leaves no partial
// copy, even where the process may write no more than a megabyte (as on a
// nearly full disk).
TEST_F(KeyLedgerTest, UnreadableSparseFileIsKeptWithoutACopy)
{
    const std::string path = dir + "/config.xml";
    const uintmax_t size = uintmax_t(1) << 30;
    WriteFile(path, "<config version=\"1.0\">");
    std::filesystem::resize_file(path, size);
    struct stat sparse;
    ASSERT_EQ(::stat(path.c_str(), &sparse), 0);
    const ino_t inode = sparse.st_ino;

    Ref<config::IConfig1> store = Open(path);
    EXPECT_EQ(store->Load(), -1);
    ASSERT_EQ(store->SetString("Style\\FontWeight", "50"), 0);
    struct rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 1u << 20;
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int result = store->SaveConfig();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0) << LastError(store.Get());

    const std::vector<std::string> names = List(dir);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("config.xml.unreadable-", 0), 0u) << names[1];
    struct stat kept;
    ASSERT_EQ(::stat((dir + "/" + names[1]).c_str(), &kept), 0);
    EXPECT_EQ(static_cast<uintmax_t>(kept.st_size), size);
    EXPECT_EQ(kept.st_ino, inode) << "the file itself, not a copy";
    Ref<config::IConfig1> again = Open(path);
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "Style\\FontWeight"), "50");
}

// A settings file that is not one well-formed document as a whole is not
// read in part: what TinyXML would leave unread after the first root (a
// second root, text, a zeroed tail) would be lost by the next save. It loads
// as unreadable, and the save keeps it aside with the reason in its warning.
TEST_F(KeyLedgerTest, FileThatIsNotOneDocumentIsKeptAside)
{
    const std::string good = "<config version=\"1.0\">\n    <key name=\"First\" value=\"1\" />\n</config>\n";
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"second-root", good + "<config version=\"1.0\">\n    <key name=\"Second\" value=\"2\" />\n</config>\n",
         "2 root elements"},
        {"text-after", good + "Second=2\n", "text after the root element"},
        {"zeroed-tail", good + std::string(4096, '\0'), "text after the root element"},
        {"declaration-quote", "<?xml version=\"1.0' ?>\n" + good, "the XML declaration has a quote without"},
    };
    for (const auto& c : cases) {
        const std::string folder = dir + "/" + c.name;
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/config.xml";
        WriteFile(path, c.text);
        Ref<config::IConfig1> store = Open(path);
        EXPECT_EQ(store->Load(), -1) << c.name;
        EXPECT_EQ(LastError(store.Get()), "Cannot load file \"" + path + "\".") << c.name;
        EXPECT_EQ(Value(store.Get(), "First"), "<fail>") << c.name;
        ASSERT_EQ(store->SetString("Style\\FontWeight", "50"), 0);
        logger->entries.clear();
        EXPECT_EQ(store->SaveConfig(), 0) << c.name << ": " << LastError(store.Get());
        const std::vector<std::string> names = List(folder);
        ASSERT_EQ(names.size(), 2u) << c.name;
        EXPECT_EQ(ReadFile(folder + "/" + names[1]), c.text) << c.name;
        std::string warning;
        for (const auto& e : logger->entries)
            if (e.level == qvl::LOG_WARN)
                warning = e.message;
        EXPECT_NE(warning.find(names[1]), std::string::npos) << c.name << ": " << warning;
        EXPECT_NE(warning.find(c.reason), std::string::npos) << c.name << ": " << warning;
    }
}

// Two FacetDesks on one home: each save reads the file again and keeps what
// the other saved in the meantime; only the keys that this store changed
// since it read the file take its own texts.
TEST_F(KeyLedgerTest, SaveKeepsWhatAnotherStoreSavedMeanwhile)
{
    const std::string path = dir + "/config.xml";
    WriteFile(path,
              "<config version=\"1.0\">\n    <section name=\"Recent\">\n        <key name=\"File0\" "
              "value=\"old.gem\" />\n        <key name=\"Both\" value=\"old\" />\n    </section>\n</config>\n");
    Ref<config::IConfig1> first = Open(path);
    Ref<config::IConfig1> last = Open(path);
    ASSERT_EQ(first->Load(), 0);
    ASSERT_EQ(last->Load(), 0);

    ASSERT_EQ(first->SetString("Recent\\File0", "new.gem"), 0);
    ASSERT_EQ(first->SetString("Recent\\Both", "first"), 0);
    ASSERT_EQ(first->SetString("Only\\First", "1"), 0);
    ASSERT_EQ(first->SaveConfig(), 0);

    ASSERT_EQ(last->SetString("Recent\\Both", "last"), 0);
    ASSERT_EQ(last->SetString("Only\\Last", "2"), 0);
    ASSERT_EQ(last->SaveConfig(), 0);
    EXPECT_EQ(Value(last.Get(), "Recent\\File0"), "new.gem") << "the store holds what it saved";

    Ref<config::IConfig1> again = Open(path);
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "Recent\\File0"), "new.gem") << "not the stale text of the last store";
    EXPECT_EQ(Value(again.Get(), "Recent\\Both"), "last");
    EXPECT_EQ(Value(again.Get(), "Only\\First"), "1");
    EXPECT_EQ(Value(again.Get(), "Only\\Last"), "2");

    // Saved once, a store's keys count as unchanged again: the other's later
    // text of them wins.
    ASSERT_EQ(first->SetString("Recent\\File1", "more.gem"), 0);
    ASSERT_EQ(first->SaveConfig(), 0);
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "Recent\\Both"), "last");
    EXPECT_EQ(Value(again.Get(), "Recent\\File1"), "more.gem");
}

// A key set back to the text it was read with is no change of this store's:
// the text that another FacetDesk saved meanwhile stays (the last of two to
// close wrote the recent-files list it had read over the other's newer one).
TEST_F(KeyLedgerTest, AKeySetToTheTextItWasReadWithKeepsAnotherStoresText)
{
    const std::string path = dir + "/config.xml";
    WriteFile(path,
              "<config version=\"1.0\">\n    <section name=\"GUI\">\n        <key name=\"RecentFiles\" "
              "value=\"read\" />\n    </section>\n</config>\n");
    Ref<config::IConfig1> first = Open(path);
    Ref<config::IConfig1> last = Open(path);
    ASSERT_EQ(first->Load(), 0);
    ASSERT_EQ(last->Load(), 0);
    ASSERT_EQ(first->SetString("GUI\\RecentFiles", "newer"), 0);
    ASSERT_EQ(first->SaveConfig(), 0);
    // Changed and changed back counts as unchanged too.
    ASSERT_EQ(last->SetString("GUI\\RecentFiles", "own"), 0);
    ASSERT_EQ(last->SetString("GUI\\RecentFiles", "read"), 0);
    ASSERT_EQ(last->SetString("GUI\\Other", "x"), 0);
    ASSERT_EQ(last->SaveConfig(), 0);
    Ref<config::IConfig1> again = Open(path);
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "GUI\\RecentFiles"), "newer");
    EXPECT_EQ(Value(again.Get(), "GUI\\Other"), "x");
}

// Joins two texts as "saved+mine" and notes what it was given.
class CJoiningMerger : public config::IConfigValueMerger, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CJoiningMerger)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<config::IConfigValueMerger>(config::IConfigValueMerger::IID(), this),
                                    qvl::QueryPart<config::IConfigValueMerger>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<config::IConfigValueMerger>(qvl::IObjectBase::IID(), this)});
    }
    int MergeValue(const char* key, const char* base, const char* saved, const char* mine, qvl::IString** out) override
    {
        const auto text = [](const char* t) { return std::string(t != nullptr ? t : "<none>"); };
        calls.push_back(text(key) + ": " + text(base) + ", " + text(saved) + ", " + text(mine));
        return svctest::Strings()->CreateString((text(saved) + "+" + text(mine)).c_str(), out);
    }
    std::vector<std::string> calls;
};

// A key that two FacetDesks both changed since they read the file is joined
// by the merger its caller gave, at the save of the one that saves last; a
// key that nobody else changed keeps this store's text without a merge.
TEST_F(KeyLedgerTest, AMergerJoinsAKeyThatBothStoresChanged)
{
    const std::string path = dir + "/config.xml";
    WriteFile(path, "<config version=\"1.0\">\n    <key name=\"List\" value=\"read\" />\n</config>\n");
    Ref<config::IConfig1> first = Open(path);
    Ref<config::IConfig1> last = Open(path);
    ASSERT_EQ(first->Load(), 0);
    ASSERT_EQ(last->Load(), 0);
    Ref<config::IConfigMerging> merging = qvl::QueryRef<config::IConfigMerging>(last.Get());
    ASSERT_TRUE(merging);
    Ref<CJoiningMerger> merger(new CJoiningMerger());
    ASSERT_EQ(merging->SetValueMerger("List", merger.Get()), 0);
    ASSERT_EQ(merging->SetValueMerger("New", merger.Get()), 0);

    ASSERT_EQ(first->SetString("List", "first"), 0);
    ASSERT_EQ(first->SetString("New", "first"), 0);
    ASSERT_EQ(first->SaveConfig(), 0);
    ASSERT_EQ(last->SetString("List", "last"), 0);
    ASSERT_EQ(last->SetString("New", "last"), 0);
    ASSERT_EQ(last->SaveConfig(), 0);
    EXPECT_EQ(merger->calls, (std::vector<std::string>{"List: read, first, last", "New: <none>, first, last"}));
    Ref<config::IConfig1> again = Open(path);
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "List"), "first+last");
    EXPECT_EQ(Value(again.Get(), "New"), "first+last");
    EXPECT_EQ(Value(last.Get(), "List"), "first+last") << "the store holds what it saved";

    // Saved since, the file holds what this store read: no merge.
    merger->calls.clear();
    ASSERT_EQ(last->SetString("List", "alone"), 0);
    ASSERT_EQ(last->SaveConfig(), 0);
    EXPECT_TRUE(merger->calls.empty());
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "List"), "alone");
}

// Anyone who can open the settings folder can lock it: a save waits a while
// for the lock, then fails and says why, and the changes stay in the store
// for the next save.
TEST_F(KeyLedgerTest, ASaveThatCannotLockItsFolderSaysSoAndKeepsItsChanges)
{
    const std::string path = dir + "/config.xml";
    Ref<config::IConfig1> store = Open(path);
    ASSERT_EQ(store->SetString("A\\b", "saved"), 0);
    ASSERT_EQ(store->SaveConfig(), 0);
    ASSERT_EQ(store->SetString("A\\b", "changed"), 0);
    const int lock = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    logger->entries.clear();
    std::future<int> saving = std::async(std::launch::async, [&] { return store->SaveConfig(); });
    // Bounded only so that a save that waits for good fails the test.
    const bool returned = saving.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    ::close(lock);
    const int result = saving.get();
    ASSERT_TRUE(returned) << "the save waited for the lock";
    EXPECT_EQ(result, -1);
    const std::string said = LastError(store.Get());
    EXPECT_EQ(said.rfind("Cannot save to file " + path + ": another program has kept its folder locked", 0), 0u)
        << said;
    ASSERT_FALSE(logger->entries.empty());
    EXPECT_EQ(logger->entries.back().level, qvl::LOG_ERROR);
    EXPECT_EQ(logger->entries.back().message, said);
    Ref<config::IConfig1> again = Open(path);
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "A\\b"), "saved");

    ASSERT_EQ(store->SaveConfig(), 0) << LastError(store.Get());
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "A\\b"), "changed");
}

// A save killed while it writes (here by the file-size limit's signal, as
// kill -9 would) leaves its temporary beside the settings; a later save
// removes it once no save can still be writing it.
TEST_F(KeyLedgerTest, WhatAKilledSaveLeftBehindGoesAtALaterSave)
{
    const std::string path = dir + "/config.xml";
    Ref<config::IConfig1> store = Open(path);
    ASSERT_EQ(store->SetString("Old\\Key", "old"), 0);
    ASSERT_EQ(store->SaveConfig(), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const struct rlimit small = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        store->SetString("Big\\Key", std::string(64 * 1024, 'x').c_str());
        store->SaveConfig();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    std::vector<std::string> left = List(dir);
    left.erase(std::remove(left.begin(), left.end(), "config.xml"), left.end());
    ASSERT_EQ(left.size(), 1u) << "the killed save's temporary";
    // Another FacetDesk may still be writing a temporary of today.
    ASSERT_EQ(store->SaveConfig(), 0);
    EXPECT_EQ(List(dir).size(), 2u);
    const struct timespec hoursAgo[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/" + left[0]).c_str(), hoursAgo, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_EQ(store->SaveConfig(), 0);
    EXPECT_EQ(List(dir), std::vector<std::string>{"config.xml"});
    Ref<config::IConfig1> again = Open(path);
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "Old\\Key"), "old");
}

// Processes that save one settings file at the same moments: every one's
// keys are in the file at the end, and the file reads whole.
TEST_F(KeyLedgerTest, ConcurrentSavesOfProcessesAllLand)
{
    const std::string path = dir + "/config.xml";
    WriteFile(path, "<config version=\"1.0\">\n    <key name=\"Start\" value=\"1\" />\n</config>\n");
    const int processes = 12;
    const int rounds = 5;
    std::vector<pid_t> children;
    for (int n = 0; n < processes; ++n) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each reads the file once, as a start does, and saves again and
            // again over what the others saved.
            Ref<config::IConfig1> store;
            int failed = factory->OpenConfig(store.OutParam(), path.c_str(), nullptr) != 0;
            failed |= store->Load() != 0;
            for (int round = 0; round < rounds; ++round) {
                const std::string key = "Process\\P" + std::to_string(n) + "_" + std::to_string(round);
                failed |= store->SetString(key.c_str(), "x") != 0;
                failed |= store->SaveConfig() != 0;
            }
            ::_exit(failed);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Ref<config::IConfig1> store = Open(path);
    ASSERT_EQ(store->Load(), 0) << LastError(store.Get());
    for (int n = 0; n < processes; ++n)
        for (int round = 0; round < rounds; ++round) {
            const std::string key = "Process\\P" + std::to_string(n) + "_" + std::to_string(round);
            EXPECT_EQ(Value(store.Get(), key.c_str()), "x") << key;
        }
    EXPECT_EQ(List(dir), std::vector<std::string>{"config.xml"});
}

// Settings files that once crashed the start (a stack overflow in the
// parser's recursion, bad_alloc on a folder) or could hang it (a FIFO): each
// loads as unreadable, the settings start from their defaults, and a save
// keeps a regular file's copy beside it and never replaces what is not a
// regular file.
TEST_F(KeyLedgerTest, HostileFilesStartFromDefaults)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<section name=\"s\">";
    const struct {
        const char* name;
        bool savesOver;  // a regular file: kept aside, then replaced
    } cases[] = {{"deep", true}, {"folder", false}, {"fifo", false}, {"big", true}};
    for (const auto& c : cases) {
        const std::string folder = dir + "/" + c.name;
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/config.xml";
        const std::string kind = c.name;
        if (kind == "deep")
            WriteFile(path, "<config version=\"1.0\">" + deep);
        else if (kind == "folder")
            std::filesystem::create_directories(path);
        else if (kind == "fifo")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            std::filesystem::resize_file((WriteFile(path, "<config>"), path), 64u << 20);
        Ref<config::IConfig1> store = Open(path);
        logger->entries.clear();
        EXPECT_EQ(store->Load(), -1) << c.name;
        EXPECT_EQ(LastError(store.Get()), "Cannot load file \"" + path + "\".") << c.name;
        EXPECT_TRUE(logger->entries.empty()) << c.name << ": a load logs nothing";
        EXPECT_EQ(Value(store.Get(), "Style\\FontWeight"), "<fail>") << c.name;

        ASSERT_EQ(store->SetString("Style\\FontWeight", "50"), 0);
        EXPECT_EQ(store->SaveConfig(), c.savesOver ? 0 : -1) << c.name;
        const std::vector<std::string> names = List(folder);
        if (c.savesOver) {
            ASSERT_EQ(names.size(), 2u) << c.name;
            EXPECT_EQ(names[1].rfind("config.xml.unreadable-", 0), 0u) << names[1];
            Ref<config::IConfig1> again = Open(path);
            EXPECT_EQ(again->Load(), 0) << c.name;
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"config.xml"}) << c.name;
            struct stat info;
            ASSERT_EQ(::lstat(path.c_str(), &info), 0);
            EXPECT_EQ(kind == "folder" ? S_ISDIR(info.st_mode) : S_ISFIFO(info.st_mode), true) << c.name;
        }
    }
}

// An element with more attributes than any settings file gives one is not
// read (TinyXML's time to read them grows with the square of their number:
// 160,000 held the start for a minute and a half): the file loads as
// unreadable, at the start and when a save reads it again, and is kept aside
// with the reason before the save replaces it.
TEST_F(KeyLedgerTest, AnElementWithTooManyAttributesIsNotRead)
{
    std::string wide = "<config version=\"1.0\"";
    for (int i = 0; i < 160000; ++i)
        wide += " a" + std::to_string(i) + "=\"\"";
    wide += "><key name=\"Kept\" value=\"1\" /></config>\n";
    for (const bool whileRunning : {false, true}) {
        SCOPED_TRACE(whileRunning ? "written while the store ran" : "there at the start");
        const std::string folder = dir + (whileRunning ? "/running" : "/start");
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/config.xml";
        WriteFile(path, whileRunning ? "<config version=\"1.0\"><key name=\"Kept\" value=\"1\" /></config>\n" : wide);
        Ref<config::IConfig1> store = Open(path);
        EXPECT_EQ(store->Load(), whileRunning ? 0 : -1);
        if (whileRunning)
            WriteFile(path, wide);
        ASSERT_EQ(store->SetString("Style\\FontWeight", "50"), 0);
        logger->entries.clear();
        ASSERT_EQ(store->SaveConfig(), 0) << LastError(store.Get());
        const std::vector<std::string> names = List(folder);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(ReadFile(folder + "/" + names[1]), wide);
        std::string warning;
        for (const auto& e : logger->entries)
            if (e.level == qvl::LOG_WARN)
                warning = e.message;
        EXPECT_NE(warning.find("an element with more than 256 attributes"), std::string::npos) << warning;
        Ref<config::IConfig1> again = Open(path);
        ASSERT_EQ(again->Load(), 0);
        EXPECT_EQ(Value(again.Get(), "Style\\FontWeight"), "50");
    }
}

// A settings file that the user made read-only stays as it is, directly or
// through a link: the save fails as a write into it would.
TEST_F(KeyLedgerTest, ReadOnlyFileIsKept)
{
    for (const bool throughLink : {false, true}) {
        const std::string folder = dir + (throughLink ? "/linked" : "/direct");
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/real.xml";
        const std::string path = throughLink ? folder + "/config.xml" : file;
        WriteFile(file, "<config version=\"1.0\">\n    <key name=\"Mine\" value=\"kept\" />\n</config>\n");
        if (throughLink)
            std::filesystem::create_symlink(file, path);
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        const std::string before = ReadFile(file);

        Ref<config::IConfig1> store = Open(path);
        ASSERT_EQ(store->Load(), 0);
        EXPECT_EQ(Value(store.Get(), "Mine"), "kept");
        ASSERT_EQ(store->SetString("Mine", "changed"), 0);
        logger->entries.clear();
        EXPECT_EQ(store->SaveConfig(), -1);
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(List(folder).size(), throughLink ? 2u : 1u) << "no temporary left behind";
        const std::string said = "Cannot save to file " + path + ".";
        EXPECT_EQ(LastError(store.Get()), said);
        ASSERT_FALSE(logger->entries.empty());
        EXPECT_EQ(logger->entries.back().level, qvl::LOG_ERROR);
        EXPECT_EQ(logger->entries.back().message, said);

        // Writable again, the next save goes through.
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        EXPECT_EQ(store->SaveConfig(), 0);
        Ref<config::IConfig1> again = Open(path);
        ASSERT_EQ(again->Load(), 0);
        EXPECT_EQ(Value(again.Get(), "Mine"), "changed");
    }
}

// A typed read that finds no text prints the check line of its failed read,
// once; a clamp whose bounds cannot be read adds its own.
TEST_F(KeyLedgerTest, FailedTypedReadsPrintTheirCheckLine)
{
    Ref<config::IConfig1> store = Open(dir + "/absent.xml");
    ASSERT_EQ(store->SetString("GUI\\Present", "3"), 0);
    const auto lines = [](const std::string& output) {
        size_t count = 0;
        for (size_t at = output.find("QVL_RETURN_FAIL_IF_FAILED: ["); at != std::string::npos;
             at = output.find("QVL_RETURN_FAIL_IF_FAILED: [", at + 1))
            ++count;
        return count;
    };
    int number = 7;
    bool flag = true;
    double real = 1.5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(store->GetInt("GUI\\Absent", &number, 0), -1);
    EXPECT_EQ(store->GetBool("GUI\\Absent", &flag, 0), -1);
    EXPECT_EQ(store->GetDouble("GUI\\Present", &real, 3), -1);
    EXPECT_EQ(lines(testing::internal::GetCapturedStdout()), 3u);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(flag, true);
    EXPECT_EQ(real, 1.5);
    EXPECT_EQ(LastError(store.Get()), "Default-attribute is not presented for key \"GUI\\Present\" in config.");

    testing::internal::CaptureStdout();
    EXPECT_EQ(store->ClampInt("GUI\\Present", &number), -1);
    const std::string clamp = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines(clamp), 2u) << clamp;
    EXPECT_NE(clamp.find("framework/services/KeyLedger/XmlConfig.cpp:"), std::string::npos) << clamp;
    EXPECT_EQ(number, 7);

    testing::internal::CaptureStdout();
    EXPECT_EQ(store->GetInt("GUI\\Present", &number, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(number, 3);
}

// What the store saves, it reads again: a key whose path would nest deeper
// than a settings file may is left out of the file (and said so), the rest
// is saved.
TEST_F(KeyLedgerTest, KeysTooDeepToReadBackAreNotSaved)
{
    const std::string path = dir + "/depth.xml";
    Ref<config::IConfig1> store = Open(path);
    std::string deepest;
    for (int i = 0; i < 254; ++i)
        deepest += "s\\";
    const std::string fits = deepest + "key";        // 255 parts: root, 254 sections, the key
    const std::string tooDeep = deepest + "s\\key";  // one more section
    ASSERT_EQ(store->SetString(fits.c_str(), "fits"), 0);
    ASSERT_EQ(store->SetString(tooDeep.c_str(), "lost"), 0);
    ASSERT_EQ(store->SetString("Plain", "kept"), 0);
    logger->entries.clear();
    ASSERT_EQ(store->SaveConfig(), 0);
    bool warned = false;
    for (const auto& e : logger->entries)
        warned =
            warned || (e.level == qvl::LOG_WARN && e.message.find("256 path parts is not saved") != std::string::npos);
    EXPECT_TRUE(warned);
    Ref<config::IConfig1> again = Open(path);
    ASSERT_EQ(again->Load(), 0) << LastError(again.Get());
    EXPECT_EQ(Value(again.Get(), fits.c_str()), "fits");
    EXPECT_EQ(Value(again.Get(), "Plain"), "kept");
    EXPECT_EQ(Value(again.Get(), tooDeep.c_str()), "<fail>");
}

// The folders of the path are made when the store is opened, not at a save:
// a folder gone since then shows as a save that fails and says so, and the
// keys stay for a later save.
TEST_F(KeyLedgerTest, AFolderGoneSinceTheStoreWasOpenedFailsTheSave)
{
    const std::string path = dir + "/Later/FacetDesk/config.xml";
    Ref<config::IConfig1> store = Open(path);
    std::filesystem::remove_all(dir + "/Later");
    ASSERT_EQ(store->SetInt("Run\\Count", 1), 0);
    EXPECT_EQ(store->SaveConfig(), -1);
    EXPECT_EQ(LastError(store.Get()), "Cannot save to file " + path + ".");
    EXPECT_FALSE(Exists(dir + "/Later"));
    std::filesystem::create_directories(dir + "/Later/FacetDesk");
    EXPECT_EQ(store->SaveConfig(), 0);
    Ref<config::IConfig1> again = Open(path);
    ASSERT_EQ(again->Load(), 0);
    EXPECT_EQ(Value(again.Get(), "Run\\Count"), "1");
}

TEST_F(KeyLedgerTest, StoreCreatesFoldersOfItsPath)
{
    const std::string path = dir + "/Data/App/config.xml";
    Ref<config::IConfig1> store = Open(path);
    struct stat info;
    EXPECT_EQ(::stat((dir + "/Data/App").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_FALSE(Exists(path));
}

TEST_F(KeyLedgerTest, FactoryOperations)
{
    Ref<config::IConfig1> first;
    Ref<config::IConfig1> second;
    ASSERT_EQ(factory->GetAppConfig(first.OutParam()), 0);
    ASSERT_EQ(factory->GetAppConfig(second.OutParam()), 0);
    EXPECT_EQ(first.Get(), second.Get());
    Ref<config::IConfig1> a = Open(dir + "/same.xml");
    Ref<config::IConfig1> b = Open(dir + "/same.xml");
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(factory->Reserved(), -11);
    EXPECT_EQ(factory->GetAppConfig(nullptr), -4);
    EXPECT_EQ(factory->OpenConfig(nullptr, "x.xml", nullptr), -4);

    ASSERT_EQ(crashes->files.size(), 3u);
    EXPECT_EQ(crashes->files[0], std::make_pair(std::string("config.xml"), std::string("Config File")));
    EXPECT_EQ(crashes->files[1], std::make_pair(dir + "/same.xml", std::string("Config File")));

    // The crash-report service refusing the file does not fail the open.
    crashes->result = -1;
    Ref<config::IConfig1> refused = Open(dir + "/refused.xml");
    EXPECT_TRUE(refused);

    void* out = nullptr;
    EXPECT_EQ(first->QueryInterface("com.velquor.general.config.IConfig/1.0", &out), 0);
    static_cast<qvl::IObjectBase*>(out)->Release();
    EXPECT_EQ(first->QueryInterface("com.velquor.general.qvl.IConfig/1.0", &out), -3);
    for (const char* id : {"com.velquor.general.qvl.IConfigurable/1.0", "com.velquor.general.qvl.IImportsContainer/1.0",
                           "com.velquor.general.config.IConfigFactory/1.0"}) {
        EXPECT_EQ(factory->QueryInterface(id, &out), 0) << id;
        static_cast<qvl::IObjectBase*>(out)->Release();
    }

    // After shutdown a new, empty store; after the imports are gone, opening
    // still works and tells no one.
    importer->OnShutdown();
    Ref<config::IConfig1> third;
    ASSERT_EQ(factory->GetAppConfig(third.OutParam()), 0);
    EXPECT_NE(third.Get(), first.Get());
    importer->ReleaseImports();
    Ref<config::IConfig1> late;
    EXPECT_EQ(factory->OpenConfig(late.OutParam(), (dir + "/late.xml").c_str(), nullptr), 0);
}

TEST_F(KeyLedgerTest, AppConfigPathExpandsEnvironment)
{
    const std::vector<PathCase> cases = {
        {"$KEYLEDGER_TEST_DIR/app.xml", dir + "/app.xml"},
        {"$KEYLEDGER_TEST_DIR/$KEYLEDGER_TEST_UNSET/app.xml", dir + "//app.xml"},
        {"/$(KEYLEDGER_TEST_DIR)/app.xml", "/$(KEYLEDGER_TEST_DIR)/app.xml"},
    };
    ::setenv("KEYLEDGER_TEST_DIR", dir.c_str(), 1);
    ::unsetenv("KEYLEDGER_TEST_UNSET");
    ExpectAppConfigPaths(cases);
}

// The user's folders: a base folder that is unset or relative (which the XDG
// rules ignore) stands for its default under the home folder, never for the
// root folder; "~" is no reference and stays as it is.
TEST_F(KeyLedgerTest, AppConfigPathNamesTheUserFolders)
{
    const std::string home = dir + "/home";
    const EnvironmentScope environment({"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"});
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ExpectAppConfigPaths({
        {"$XDG_CONFIG_HOME/FacetDesk/config.xml", home + "/.config/FacetDesk/config.xml"},
        {"$XDG_CACHE_HOME/FacetDesk/config.xml", home + "/.cache/FacetDesk/config.xml"},
        {"$XDG_CONFIG_HOMEX/config.xml", "/config.xml"},
    });
    const std::string tildeInside = dir + "/~/config.xml";
    ExpectAppConfigPaths({{tildeInside.c_str(), tildeInside}});
    // "~/" is the home folder and a relative path names a file of the
    // configuration folder: nothing goes below the current folder, here the
    // test's own.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ExpectAppConfigPaths({
        {"~/FacetDesk/config.xml", home + "/FacetDesk/config.xml"},
        {"settings.xml", home + "/.config/FacetDesk/settings.xml"},
        {"sub/settings.xml", home + "/.config/FacetDesk/sub/settings.xml"},
    });
    std::filesystem::current_path(started);
    EXPECT_FALSE(std::filesystem::exists(dir + "/~/FacetDesk"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/sub"));
    ::setenv("XDG_CONFIG_HOME", (dir + "/xdg").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", "", 1);
    ExpectAppConfigPaths({
        {"$XDG_CONFIG_HOME/FacetDesk/config.xml", dir + "/xdg/FacetDesk/config.xml"},
        {"$XDG_CACHE_HOME/FacetDesk/config.xml", home + "/.cache/FacetDesk/config.xml"},
    });
    // Nothing is made before the first save.
    EXPECT_FALSE(Exists(home + "/.config/FacetDesk/config.xml"));
}

void KeyLedgerTest::ExpectAppConfigPaths(const std::vector<PathCase>& cases)
{
    Ref<qvl::IConfigurable> configurable = qvl::QueryRef<qvl::IConfigurable>(factory.Get());
    for (const auto& c : cases) {
        Ref<svctest::CTestConfig> wiring(
            new svctest::CTestConfig(std::map<std::string, std::string>{{"AppConfigPath", c.configured}}));
        ASSERT_EQ(configurable->SetConfig(wiring.Get()), 0);
        importer->OnShutdown();
        crashes->files.clear();
        Ref<config::IConfig1> store;
        ASSERT_EQ(factory->GetAppConfig(store.OutParam()), 0);
        ASSERT_EQ(crashes->files.size(), 1u);
        EXPECT_EQ(crashes->files[0].first, c.expected) << c.configured;
    }
    Ref<svctest::CTestConfig> none(new svctest::CTestConfig(std::map<std::string, std::string>()));
    configurable->SetConfig(none.Get());
    EXPECT_EQ(configurable->SetConfig(nullptr), -4);
}

}  // namespace

#ifdef QVL_SERVICES_FIXTURE_DIR
namespace {

// FacetDesk with KeyLedger, LaunchArgs and CrashUplink, twice: the second
// run reads what the first one wrote, and xmllint accepts the file.
TEST(ServicesUnderFacetDesk, SettingsSurviveTwoRuns)
{
    const qvltest::ScratchFolder scratch("services-install");
    qvltest::Installation install(scratch / "install");
    install.AddLibrary("libCrashReporter.so");
    for (const char* plugin : {"KeyLedger", "LaunchArgs", "CrashUplink"})
        install.AddPlugin(plugin);
    for (const char* plugin : {"ServicesProbe", "ServicesValues"})
        install.AddFixture(QVL_SERVICES_FIXTURE_DIR, plugin);
    const std::string root = install.Root().string();
    std::filesystem::create_directories(root + "/work");
    WriteFile(root + "/FacetDesk.qvlconfig.xml", R"(<?xml version="1.0"?>
<qvlconfig version="1">
  <Config>
    <id>com.velquor.general.config.CXMLConfigFactory/1.0</id>
    <values><key name="AppConfigPath" value="$APPDIR/settings/config.xml"/></values>
  </Config>
  <Config>
    <id>com.velquor.general.qvl.CCrashDumpServer/1.0</id>
    <values><key name="ReportFolder" value="$APPDIR/crash-reports"/></values>
  </Config>
</qvlconfig>
)");
    const std::string run = install.Command({"b.gem", " a.gem ", "--title=R&D <\"1\">", "-x", "b.gem"}, root + "/work");
    qvltest::CommandResult desk = qvltest::RunProgram(run);
    std::string out = desk.output;
    EXPECT_EQ(desk.status, 0) << out;
    EXPECT_NE(out.find("crash reporting installed: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("load: -1"), std::string::npos) << out;
    EXPECT_NE(out.find("save: 0"), std::string::npos) << out;
    desk = qvltest::RunProgram(run);
    out = desk.output;
    EXPECT_EQ(desk.status, 0) << out;
    EXPECT_NE(out.find("load: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("runs: 2"), std::string::npos) << out;

    const std::string settings = root + "/settings/config.xml";
    EXPECT_FALSE(Exists(root + "/work/config.xml"));
    int status = -1;
    Shell("xmllint --noout '" + settings + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    const std::string dumped = Shell("python3 '" + Env("QVL_TEST_DATA") + "/config_files.py' dump '" + settings + "'");
    // File names are kept exactly as given, spaces and all.
    EXPECT_EQ(dumped,
              "Files\\File0\tvalue\t a.gem \n"
              "Files\\File1\tvalue\tb.gem\n"
              "Options\\title\tvalue\tR&D <\"1\">\n"
              "Options\\x\tvalue\t\n"
              "Run\\Count\tvalue\t2\n");
    struct stat info;
    EXPECT_EQ(::stat((root + "/crash-reports").c_str(), &info), 0) << "the report folder from the wiring file";
}

}  // namespace
#endif
