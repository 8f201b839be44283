// The command-line parser, loaded and wired the way the component manager
// does it.
#include <vk/ILaunchArgs.h>
#include <vk/client/IPlugin.h>

#include "ScratchFolder.h"
#include "ServiceTestDoubles.h"

#include <Collection.h>

#include <gtest/gtest.h>

#include <functional>

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using qvl::Ref;

namespace {

using Options = std::map<std::string, std::string>;
using Positional = std::vector<std::string>;

// Loads the plug-in library once for the suite and gives each test the exported parser with its
// factories imported. The parser is shared by the whole process, so a result parsed in one test is
// still there in the next; a test that needs a known state parses first.
class LaunchArgsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const char* bin = std::getenv("QVL_BIN_DIR");
        const std::string plugin = std::string(bin != nullptr ? bin : "") + "/plugins/LaunchArgs.qvllib";
        s_library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
    }

    void SetUp() override
    {
        // On Linux a null handle means the default search scope, so without this test dlsym would
        // look for GetExport in the whole process.
        ASSERT_NE(s_library, nullptr);
        // dlsym gives an untyped pointer; the signature written here must match the exported
        // function, as no compiler checks it.
        auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(s_library, "GetExport"));
        ASSERT_NE(getExport, nullptr);
        // This reference ends with SetUp; parser and importer hold their own.
        Ref<qvl::IObject> object;
        ASSERT_EQ(getExport("com.velquor.vk.CLaunchArgsPlugin/1.0", object.OutParam()), 0);
        parser = qvl::QueryRef<vk::ILaunchArgs>(object.Get());
        importer = qvl::QueryRef<qvl::IImportsContainer>(object.Get());
        ASSERT_TRUE(parser && importer);
        Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        // Both names must match those that the parameters object and the iterator look up. They
        // are looked up at each call, not during Parse, so they have to stay set while a test
        // reads values or positional arguments.
        svctest::SetImport(importer.Get(), "StringFactory", svctest::Strings().Get());
        svctest::SetImport(importer.Get(), "CollectionFactory",
                           static_cast<qvl::ICollectionFactory*>(collections.Get()));
    }
    // The plug-in object outlives the test, so the factories set for this test are taken out
    // again.
    void TearDown() override { importer->ReleaseImports(); }

    // Takes the arguments by value, because a program name is added and Parse wants writable char
    // pointers.
    Ref<vk::ICommandLineParameters> Parse(std::vector<std::string> args)
    {
        // Parse starts at index 1, so without a program name the first real argument would be
        // skipped. The insertion comes before the pointers are collected, as it may move the
        // strings.
        args.insert(args.begin(), "facetdesk");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function
        // cannot do.
        EXPECT_EQ(parser->Parse(static_cast<int>(argv.size()), argv.data()), 0);
        Ref<vk::ICommandLineParameters> parameters;
        EXPECT_EQ(parser->GetParameters(parameters.OutParam()), 0);
        return parameters;
    }

    // Collects what the iterator shows into a map, so that a test compares options without regard
    // to order. The caller holds the parameters during the walk.
    static Options AllOptions(vk::ICommandLineParameters* parameters)
    {
        Options options;
        Ref<vk::ICommandLineOptionsIterator> it = parameters->GetOptionsIterator();
        for (; it && !it->IsEnd(); it->Next()) {
            bool hasValue = true;
            EXPECT_EQ(it->HasValue(&hasValue), 0);
            std::string value;
            // GetValue fails on an option without a value, so it is asked only after HasValue;
            // such an option is entered with an empty string.
            if (hasValue) {
                Ref<qvl::IString> text;
                EXPECT_EQ(it->GetValue(text.OutParam()), 0);
                value = text->GetString();
            }
            options[it->GetName()] = value;
        }
        return options;
    }

    // Keeps the order of the collection, so that the comparison covers sorting as well as content.
    static Positional AllPositional(vk::ICommandLineParameters* parameters)
    {
        Ref<qvl::ICollection> collection;
        EXPECT_EQ(parameters->GetPositionalArguments(collection.OutParam()), 0);
        Positional out;
        for (int i = 0; collection && i < collection->GetCount(); ++i)
            out.push_back(collection->GetItemRef<qvl::IString>(i)->GetString());
        return out;
    }

    Ref<vk::ILaunchArgs> parser;
    Ref<qvl::IImportsContainer> importer;
    // Static because gtest makes a new fixture object for each test, while the library is loaded
    // once.
    static void* s_library;
};
void* LaunchArgsTest::s_library = nullptr;

// Runs rows of arguments through a full parse. Traced examples: "-x==1" has its first "=" at index
// 2, so the value is "=1"; "-xa=b" has it at index 3 and is dropped; "-abc" is option "a" with
// value "bc". In the row that begins with "-cwiring.xml", the closing "-c" has nothing after it,
// so its empty value replaces "wiring.xml".
TEST_F(LaunchArgsTest, SplitsArguments)
{
    struct Case {
        std::vector<std::string> args;
        Options options;
        // Must be written in ascending byte order with duplicates removed. In the second row the
        // name with leading spaces comes first, since a space sorts before letters, and the
        // repeated "a.txt" appears once.
        Positional positional;
    } cases[] = {
        {{}, {}, {}},
        {{"  b.txt  ", "a.txt", "b.txt", "a.txt"}, {}, {"  b.txt  ", "a.txt", "b.txt"}},
        {{" --play ", " -x1 "}, {{"play", ""}, {"x", "1"}}, {}},
        {{"   ", ""}, {}, {}},
        {{"\tx\t"}, {}, {"\tx\t"}},
        {{"--name=value=2"}, {{"name", "value=2"}}, {}},
        {{"--name"}, {{"name", ""}}, {}},
        {{"--name=", "---name", "--=x", "--5", "after"}, {}, {"after"}},
        // "--" ends nothing: what follows is still read as options, and a
        // file whose name starts with "-" is named through its folder.
        {{"--play", "--", "-x.mp4", "--stereo", " a b.mp4 ", "", "--", "./-y.mp4"},
         {{"play", ""}, {"x", ".mp4"}, {"stereo", ""}},
         {" a b.mp4 ", "./-y.mp4"}},
        {{" -- ", "-x.mp4"}, {{"x", ".mp4"}}, {}},
        // The launcher's wiring file, in every form its configurator takes
        // (an abbreviation of "--qvlconfig" among them), is no file to open;
        // an argument that the configurator does not take stays one.
        {{"-c", "wiring.xml", "a.mp4", "--qvlconfig", "other.xml"},
         {{"c", "wiring.xml"}, {"qvlconfig", "other.xml"}},
         {"a.mp4"}},
        {{"--qvlcon", "wiring.xml", "a.mp4", "--q", "b.xml"}, {{"qvlcon", "wiring.xml"}, {"q", "b.xml"}}, {"a.mp4"}},
        {{"--qvlconfigx", "a.mp4", " -c ", "b.mp4"}, {{"qvlconfigx", ""}, {"c", ""}}, {"a.mp4", "b.mp4"}},
        {{"-cwiring.xml", "--qvlconfig=other.xml", "b.mp4", "-c"}, {{"c", ""}, {"qvlconfig", "other.xml"}}, {"b.mp4"}},
        {{"-x"}, {{"x", ""}}, {}},
        {{"-xvalue", "-abc"}, {{"x", "value"}, {"a", "bc"}}, {}},
        {{"-x=value"}, {{"x", "value"}}, {}},
        {{"-x==1"}, {{"x", "=1"}}, {}},
        {{"-x=", "-xa=b", "-", "-5", "-=x"}, {}, {}},
        {{"--a=1", "--a=2"}, {{"a", "2"}}, {}},
        {{"-a=1", "--a"}, {{"a", ""}}, {}},
        {{"--File=1", "--file=2"}, {{"File", "1"}, {"file", "2"}}, {}},
        {{"z", "\xC3\xA9", "B", "a"}, {}, {"B", "a", "z", "\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; the quotes make spaces and empty arguments visible.
        std::string label;
        for (const std::string& a : c.args)
            label += "'" + a + "' ";
        Ref<vk::ICommandLineParameters> parameters = Parse(c.args);
        // Fatal, because the helpers below dereference the pointer.
        ASSERT_TRUE(parameters) << label;
        EXPECT_EQ(AllOptions(parameters.Get()), c.options) << label;
        EXPECT_EQ(AllPositional(parameters.Get()), c.positional) << label;
    }
}

TEST_F(LaunchArgsTest, NoArgumentsAtAll)
{
    // With no arguments Parse still stores an empty parameters object, so GetParameters succeeds
    // afterwards.
    EXPECT_EQ(parser->Parse(0, nullptr), 0);
    Ref<vk::ICommandLineParameters> parameters;
    ASSERT_EQ(parser->GetParameters(parameters.OutParam()), 0);
    EXPECT_TRUE(AllPositional(parameters.Get()).empty());
    Ref<vk::ICommandLineOptionsIterator> it = parameters->GetOptionsIterator();
    ASSERT_TRUE(it);
    EXPECT_TRUE(it->IsEnd());
    // The iterator of an empty map is at its end from the start. Next reports the failed
    // precondition, -7, and does not step past the end.
    EXPECT_EQ(it->Next(), -7);
    EXPECT_EQ(it->GetName(), nullptr);
    bool b = false;
    EXPECT_EQ(it->HasValue(&b), -7);
    Ref<qvl::IString> s;
    EXPECT_EQ(it->GetValue(s.OutParam()), -7);
}

TEST_F(LaunchArgsTest, OptionQueries)
{
    // "B" is given both as a file and as an option; the two are stored apart, so neither affects
    // the other.
    Ref<vk::ICommandLineParameters> p = Parse({"--stereo", "--invert=yes", "B", "--B=1", "--a=2"});
    bool out = false;
    EXPECT_EQ(p->HasOption("stereo", &out), 0);
    EXPECT_TRUE(out);
    // An option without a value is a successful answer of false here, but a failure, -1, when its
    // value is asked for.
    EXPECT_EQ(p->HasOptionValue("stereo", &out), 0);
    EXPECT_FALSE(out);
    Ref<qvl::IString> value;
    EXPECT_EQ(p->GetOptionValue("stereo", value.OutParam()), -1);
    EXPECT_EQ(p->GetOptionValue("invert", value.OutParam()), 0);
    EXPECT_STREQ(value->GetString(), "yes");
    EXPECT_EQ(p->HasOption("missing", &out), 0);
    EXPECT_FALSE(out);
    // HasOption accepts an unknown name and says false; HasOptionValue treats the same name as a
    // failure.
    EXPECT_EQ(p->HasOptionValue("missing", &out), -1);
    EXPECT_EQ(p->GetOptionValue("missing", value.OutParam()), -1);
    EXPECT_EQ(p->HasOption(nullptr, &out), -7);
    EXPECT_EQ(p->HasOption("stereo", nullptr), -7);
    EXPECT_EQ(p->HasOptionValue("stereo", nullptr), -7);
    EXPECT_EQ(p->GetOptionValue("invert", nullptr), -7);

    // Ascending byte order: upper case first.
    std::vector<std::string> names;
    // The iterator reads the map inside p, so p has to live through the loop.
    for (Ref<vk::ICommandLineOptionsIterator> it = p->GetOptionsIterator(); !it->IsEnd(); it->Next())
        names.push_back(it->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "invert", "stereo"}));

    // These two return the null pointer status, -4, directly; the -7 above comes from the
    // precondition check.
    EXPECT_EQ(p->GetOptionsIterator(nullptr), -4);
    EXPECT_EQ(p->GetPositionalArguments(nullptr), -4);
}

// The check lines name the plug-in's source that made the check.
TEST_F(LaunchArgsTest, CheckLinesNameTheirSources)
{
    Ref<vk::ICommandLineParameters> p = Parse({"--flag"});
    // Stands on "flag", the only entry, which has no value: GetValue therefore fails for the lack
    // of a value and not for being at the end.
    Ref<vk::ICommandLineOptionsIterator> flag = p->GetOptionsIterator();
    bool out = false;
    Ref<qvl::IString> value;
    // The calls capture the locals above by reference and run in the loop below, while those still
    // exist.
    const struct {
        std::function<int()> call;
        int result;
        // Only the beginning of the expected output, up to the colon after the source name, so
        // that moving code within a source does not break the test.
        const char* line;
    } checks[] = {
        {[&] { return p->HasOption(nullptr, &out); }, -7, "QVL_CHECK_PRECOND: [Src/CommandLineParameters:"},
        {[&] { return p->HasOptionValue("missing", &out); }, -1, "QVL_RETURN_FAIL_IF: [Src/CommandLineParameters:"},
        {[&] { return p->GetOptionValue("flag", value.OutParam()); }, -1,
         "QVL_RETURN_FAIL_IF: [Src/CommandLineParameters:"},
        {[&] { return flag->GetValue(value.OutParam()); }, -1, "QVL_RETURN_FAIL_IF: [Src/CommandLineOptionsIterator:"},
        {[&] { return flag->HasValue(nullptr); }, -7, "QVL_CHECK_PRECOND: [Src/CommandLineOptionsIterator:"},
    };
    for (const auto& check : checks) {
        ::testing::internal::CaptureStdout();
        // Each call has its own capture, since reading the captured text also ends it.
        EXPECT_EQ(check.call(), check.result) << check.line;
        // rfind with position 0 matches only at the very start, so any output before the check
        // line fails the test.
        EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(check.line, 0), 0u) << check.line;
    }
}

TEST_F(LaunchArgsTest, ParametersBeforeAndBetweenParses)
{
    // The plug-in is one object for the whole process: an earlier test may
    // have parsed already, so only a fresh module shows the -7.
    Ref<vk::ICommandLineParameters> first = Parse({"--a=1", "one"});
    // The second Parse replaces only the plug-in's own reference. first keeps its object alive, so
    // the two addresses must differ and the earlier contents can still be read.
    Ref<vk::ICommandLineParameters> second = Parse({"two"});
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(AllPositional(first.Get()), Positional{"one"});
    EXPECT_EQ(AllOptions(first.Get()), (Options{{"a", "1"}}));
    EXPECT_EQ(AllPositional(second.Get()), Positional{"two"});
    // The null test comes before the test for a parsed result, so this is -4 in either state.
    EXPECT_EQ(parser->GetParameters(nullptr), -4);
}

TEST_F(LaunchArgsTest, InterfacesAnswered)
{
    void* out = nullptr;
    for (const char* id : {"com.velquor.vk.client.IPlugin/1.0", "com.velquor.vk.ILaunchArgs/1.0",
                           "com.velquor.general.qvl.IImportsContainer/1.0", "com.velquor.general.qvl.IObject/1.0",
                           "com.velquor.general.qvl.IObjectBase/1.0"}) {
        EXPECT_EQ(parser->QueryInterface(id, &out), 0) << id;
        // A successful query hands over a counted reference, which is released here through the
        // common base; the cast relies on each interface starting with IObjectBase.
        static_cast<qvl::IObjectBase*>(out)->Release();
    }
    // The parameters are an object of their own, reached through GetParameters, so the plug-in
    // answers -3 for their id.
    EXPECT_EQ(parser->QueryInterface("com.velquor.vk.ICommandLineParameters/1.0", &out), -3);
    Ref<vk::client::IPlugin> plugin = qvl::QueryRef<vk::client::IPlugin>(parser.Get());
    // Initialize does not look at its argument, so null will do.
    EXPECT_EQ(plugin->Initialize(nullptr), 0);

    Ref<vk::ICommandLineParameters> p = Parse({"--x"});
    EXPECT_EQ(p->QueryInterface("com.velquor.vk.ILaunchArgs/1.0", &out), -3);
    Ref<vk::ICommandLineOptionsIterator> it = p->GetOptionsIterator();
    EXPECT_EQ(it->QueryInterface("com.velquor.general.qvl.IObjectBase/1.0", &out), 0);
    static_cast<qvl::IObjectBase*>(out)->Release();
    // The iterator answers for IObjectBase only; unlike the parameters object, it has no IObject
    // entry.
    EXPECT_EQ(it->QueryInterface("com.velquor.general.qvl.IObject/1.0", &out), -3);
}

// A module loaded afresh has nothing parsed yet.
TEST(LaunchArgsFreshModule, GetParametersBeforeParse)
{
    const char* bin = std::getenv("QVL_BIN_DIR");
    const std::string source = std::string(bin != nullptr ? bin : "") + "/plugins/LaunchArgs.qvllib";
    const qvltest::ScratchFolder scratch("launchargs-fresh");
    // Loading the same file again would give the module already in the process, with whatever it
    // has parsed. A copy is a different file to dlopen and gets its own static state.
    const std::string copy = (scratch / "LaunchArgsFresh.qvllib").string();
    // The single quotes keep a path with spaces in one piece for the shell.
    ASSERT_EQ(std::system(("cp '" + source + "' '" + copy + "'").c_str()), 0);
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(library, "GetExport"));
    Ref<qvl::IObject> object;
    ASSERT_EQ(getExport("com.velquor.vk.CLaunchArgsPlugin/1.0", object.OutParam()), 0);
    Ref<vk::ILaunchArgs> parser = qvl::QueryRef<vk::ILaunchArgs>(object.Get());
    Ref<vk::ICommandLineParameters> parameters;
    ::testing::internal::CaptureStdout();
    // No factories are set here, as GetParameters uses none; the failure comes from the missing
    // Parse alone.
    EXPECT_EQ(parser->GetParameters(parameters.OutParam()), -7);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("QVL_CHECK_PRECOND: [Src/LaunchArgs:", 0), 0u);
    // The failed call leaves the out parameter unwritten.
    EXPECT_FALSE(parameters);
}

}  // namespace
