// Room links of the command line, read through the real command-line parser
// plug-in, and the open-room action they make.
#include "RoomLink.h"

#include "CooperativeClientFactory.h"
#include "QtApplication.h"
#include "SharedSession.h"
#include "TestSupport.h"

#include <Collection.h>
#include <ProxyDouble.h>
#include <SimpleMapFactory.h>
#include <String.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace coop;
using qvl::Ref;
using sltest::Text;

namespace {

using Parameters = std::map<std::string, std::string>;

// The command-line parser plug-in, wired as the component manager does.
class RoomLinkReading : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the fixture. The handle goes into a
    // static member because each test gets a fixture object of its own.
    static void SetUpTestSuite()
    {
        const char* bin = std::getenv("QVL_BIN_DIR");
        // The null check is needed because building a std::string from a null pointer is
        // undefined. With the variable unset the path becomes "/plugins/LaunchArgs.qvllib".
        const std::string plugin = std::string(bin != nullptr ? bin : "") + "/plugins/LaunchArgs.qvllib";
        // RTLD_NOW resolves the plug-in's undefined symbols here, so a missing function fails the
        // load with a dlerror text instead of stopping a later test midway. RTLD_LOCAL keeps its
        // symbols out of the lookup of libraries loaded afterwards.
        s_library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
    }

    void SetUp() override
    {
        // An ASSERT leaves only the function it stands in, so the handle is checked again before
        // dlsym gets it. On Linux dlsym takes a null handle as the default search scope, not as an
        // error.
        ASSERT_NE(s_library, nullptr);
        sltest::WireImports();
        // dlsym returns an untyped address: the compiler cannot check this signature against the
        // plug-in's, so the two must be changed together.
        auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(s_library, "GetExport"));
        ASSERT_NE(getExport, nullptr);
        Ref<qvl::IObject> object;
        ASSERT_EQ(getExport("com.velquor.vk.CLaunchArgsPlugin/1.0", object.OutParam()), 0);
        // Both references are faces of the one plug-in object: the first parses command lines, the
        // second takes the imports.
        m_parser = qvl::QueryRef<vk::ILaunchArgs>(object.Get());
        m_importer = qvl::QueryRef<qvl::IImportsContainer>(object.Get());
        ASSERT_TRUE(m_parser && m_importer);
        Ref<qvl::StringFactory> strings;
        qvl::StringFactory::GetInstance(&strings);
        Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        // The casts to the interface matter, because the import has to be handed over as that face
        // of the factory. Both factories are in place before a test first calls Parse.
        qvltest::SetImport(m_importer.Get(), "StringFactory", static_cast<qvl::IStringFactory*>(strings.Get()));
        qvltest::SetImport(m_importer.Get(), "CollectionFactory",
                           static_cast<qvl::ICollectionFactory*>(collections.Get()));
        qvl::CSimpleMapFactory::GetInstance(&m_maps);
    }
    // Also runs when an ASSERT in SetUp has failed, so the importer may still be null here.
    void TearDown() override
    {
        if (m_importer)
            m_importer->ReleaseImports();
    }

    // Parses the arguments as a program start would and returns the parser's parameters. The
    // vector is taken by value because it is extended here and its strings serve as the writable
    // argv buffers.
    Ref<vk::ICommandLineParameters> CommandLine(std::vector<std::string> args)
    {
        // argv[0] is the program's name. It goes in before any pointer is taken, since inserting
        // moves the strings and would leave earlier pointers dangling.
        args.insert(args.begin(), "facetdesk");
        std::vector<char*> argv;
        // By reference, so that argv points into the strings of args, which outlive the Parse
        // call. A copy would be gone after each round.
        for (std::string& a : args)
            argv.push_back(&a[0]);
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(m_parser->Parse(static_cast<int>(argv.size()), argv.data()), 0);
        Ref<vk::ICommandLineParameters> parameters;
        EXPECT_EQ(m_parser->GetParameters(parameters.OutParam()), 0);
        return parameters;
    }
    // A request that has parsed the command line "--url=<link>".
    Ref<CCommandLineURLRequestParams> Request(const std::string& link, bool* isUrl)
    {
        Ref<CCommandLineURLRequestParams> request(
            new CCommandLineURLRequestParams(static_cast<qvl::IFactory*>(m_maps.Get())));
        // Parse is expected to return 0 for every link, a foreign one included. Whether the link
        // was accepted is told by isUrl alone.
        EXPECT_EQ(request->Parse(CommandLine({"--url=" + link}).Get(), isUrl), 0) << link;
        return request;
    }
    // Copies the request's map into a std::map, so that a test compares the whole set with ==: a
    // parameter too many fails as surely as one missing, and the order of iteration does not
    // matter.
    static Parameters AllParameters(vk::ICommandLineURLRequestParams* request)
    {
        Parameters parameters;
        Ref<qvl::ISimpleMap> map;
        EXPECT_EQ(request->GetParameters(map.OutParam()), 0);
        Ref<qvl::ISimpleMapIterator> it;
        map->GetIterator(it.OutParam());
        // Starts as true so that a map that hands out no iterator yields an empty result and the
        // loop is never entered.
        bool end = true;
        if (it)
            it->IsEnd(&end);
        while (!end) {
            parameters[it->GetKey()] = it->GetValue();
            it->Next();
            it->IsEnd(&end);
        }
        return parameters;
    }

    Ref<vk::ILaunchArgs> m_parser;
    Ref<qvl::IImportsContainer> m_importer;
    Ref<qvl::CSimpleMapFactory> m_maps;
    static void* s_library;
};
void* RoomLinkReading::s_library = nullptr;

}  // namespace

// The rows fix the splitting rules. From "novalue&=v&x=y=z&k=1&k=2" only k=2 is left: a piece
// without "=", one with an empty key and one with two values are dropped, and the later of two
// equal keys wins. A trailing "=" or "?" is tolerated, so "k=v=" gives v and "a?k=v?" is accepted,
// while "a?b?c" is not. A link without a query is no URL either.
TEST_F(RoomLinkReading, LinksAreSplitIntoAnActionAndQueryParameters)
{
    const struct {
        const char* link;
        bool isUrl;
        const char* action;
        Parameters parameters;
    } cases[] = {
        {"qvlapp://coopplugin?action=openroom&roomid=ab12",
         true,
         "coopplugin",
         {{"action", "openroom"}, {"roomid", "ab12"}}},
        // Read in lower case as a whole, values included.
        {"QVLAPP://CoopPlugin/?Action=OpenRoom&RoomId=Ab12",
         true,
         "coopplugin",
         {{"action", "openroom"}, {"roomid", "ab12"}}},
        {"qvlapp://coopplugin?qvlapp://k=v", true, "coopplugin", {{"k", "v"}}},
        {"qvlapp://coopplugin", false, "", {}},
        {"qvlapp://a?b?c", false, "", {}},
        {"qvlapp://a?k=v?", true, "a", {{"k", "v"}}},
        {"https://coopplugin?action=openroom", false, "", {}},
        {"qvlapp:/", false, "", {}},
        {"qvlapp://a?novalue&=v&x=y=z&k=1&k=2", true, "a", {{"k", "2"}}},
        {"qvlapp://a?k=v=", true, "a", {{"k", "v"}}},
        {"qvlapp://a?k==", true, "a", {{"k", ""}}},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so the check passes only if Parse really
        // writes the flag.
        bool isUrl = !c.isUrl;
        Ref<CCommandLineURLRequestParams> request = Request(c.link, &isUrl);
        EXPECT_EQ(isUrl, c.isUrl) << c.link;
        Ref<qvl::IString> action;
        // The getters succeed for a rejected link too; its action and parameters are then empty.
        ASSERT_EQ(request->GetAction(action.OutParam()), 0);
        EXPECT_EQ(Text(action.Get()), c.action) << c.link;
        EXPECT_EQ(AllParameters(request.Get()), c.parameters) << c.link;
    }
}

TEST_F(RoomLinkReading, ACommandLineWithoutALinkValueIsNoUrl)
{
    // Three ways to have no link: no arguments, the option without a value, and a good link given
    // to another option.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"--url"}, {"--play", "qvlapp://coopplugin?action=openroom"}}) {
        Ref<CCommandLineURLRequestParams> request(
            new CCommandLineURLRequestParams(static_cast<qvl::IFactory*>(m_maps.Get())));
        bool isUrl = true;
        EXPECT_EQ(request->Parse(CommandLine(args).Get(), &isUrl), 0);
        EXPECT_FALSE(isUrl);
        EXPECT_FALSE(OpenRoomActionOf(request.Get()));
    }
    Ref<CCommandLineURLRequestParams> request(
        new CCommandLineURLRequestParams(static_cast<qvl::IFactory*>(m_maps.Get())));
    bool isUrl = true;
    // Null parameters count as a command line without a link and are no error. Only a null out
    // pointer is refused, with -7.
    EXPECT_EQ(request->Parse(nullptr, &isUrl), 0);
    EXPECT_FALSE(isUrl);
    EXPECT_EQ(request->Parse(nullptr, nullptr), -7);
    EXPECT_EQ(request->GetAction(nullptr), -7);
    EXPECT_EQ(request->GetParameters(nullptr), -7);
    void* face = nullptr;
    for (const char* id : {"com.velquor.vk.ICommandLineURLRequestParams/1.0", "com.velquor.general.qvl.IObject/1.0",
                           "com.velquor.general.qvl.IObjectBase/1.0"}) {
        ASSERT_EQ(request->QueryInterface(id, &face), 0) << id;
        // A successful QueryInterface hands the caller a reference, which is given back here to
        // keep the count balanced.
        static_cast<qvl::IObjectBase*>(face)->Release();
    }
    // The request does not answer for the action: OpenRoomActionOf gives that out as an object of
    // its own.
    EXPECT_EQ(request->QueryInterface("com.velquor.vk.IOpenRoomAction/1.0", &face), -3);
}

// An action needs the target coopplugin, action=openroom and a room id that is not empty. The user
// counts as registered unless the value is "false" in any case: "no" and a missing parameter both
// give true.
TEST_F(RoomLinkReading, OnlyAnOpenRoomLinkWithARoomIdMakesAnActionInLowerCase)
{
    const struct {
        const char* link;
        bool made;
        const char* roomId;
        const char* email;
        bool registered;
    } cases[] = {
        {"qvlapp://coopplugin?action=openroom&roomid=5f3A9cB&useremail=Anna@Example.com", true, "5f3a9cb",
         "anna@example.com", true},
        {"QVLAPP://COOPPLUGIN?ACTION=OPENROOM&ROOMID=R1&REGISTERED=FALSE", true, "r1", "", false},
        {"qvlapp://coopplugin?action=openroom&roomid=r&registered=true", true, "r", "", true},
        {"qvlapp://coopplugin/?action=openroom&roomid=r&registered=no", true, "r", "", true},
        {"qvlapp://coopplugin?action=openroom&roomid=", false, "", "", true},
        {"qvlapp://coopplugin?action=openroom", false, "", "", true},
        {"qvlapp://coopplugin?action=leaveroom&roomid=r", false, "", "", true},
        {"qvlapp://other?action=openroom&roomid=r", false, "", "", true},
        {"qvlapp://coopplugin?roomid=r", false, "", "", true},
    };
    for (const auto& c : cases) {
        bool isUrl = false;
        Ref<CCommandLineURLRequestParams> request = Request(c.link, &isUrl);
        // The links that make no action are valid URLs as well, so it is OpenRoomActionOf that
        // turns them down, not Parse.
        EXPECT_TRUE(isUrl) << c.link;
        const Ref<vk::IOpenRoomAction> action = OpenRoomActionOf(request.Get());
        // Fatal, so that an action missing against expectation is not dereferenced below. Rows
        // without an action end at the continue, and their other columns are not compared.
        ASSERT_EQ(static_cast<bool>(action), c.made) << c.link;
        if (!action)
            continue;
        EXPECT_EQ(RoomIdOf(action.Get()), c.roomId) << c.link;
        EXPECT_EQ(UserEmailOf(action.Get()), c.email) << c.link;
        bool registered = !c.registered;
        EXPECT_EQ(action->IsRegistered(&registered), 0);
        EXPECT_EQ(registered, c.registered) << c.link;
    }
}

TEST_F(RoomLinkReading, ThePluginKeepsTheActionOfTheLinkOnItsCommandLine)
{
    sstest::EnsureApplication();
    Ref<sltest::CRecordingLogger> logger(new sltest::CRecordingLogger());
    Ref<CCooperativeClientFactory> factory;
    CCooperativeClientFactory::GetInstance(&factory);
    Ref<qvl::StringFactory> strings;
    qvl::StringFactory::GetInstance(&strings);
    Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    const struct {
        std::vector<std::string> args;
        const char* roomId;  // null: no action
        const char* email;
        bool registered;
    } cases[] = {
        {{"--url=QVLAPP://COOPPLUGIN?ACTION=OPENROOM&ROOMID=R7&USEREMAIL=Ann@X.org&REGISTERED=false"},
         "r7",
         "ann@x.org",
         false},
        {{"--url=qvlapp://coopplugin?action=openroom&roomid=r8"}, "r8", "", true},
        {{"--url=qvlapp://coopplugin?action=leaveroom&roomid=r8"}, nullptr, "", true},
        {{"--url=http://coopplugin?action=openroom&roomid=r8"}, nullptr, "", true},
        {{}, nullptr, "", true},
    };
    for (const auto& c : cases) {
        // The command line reaches the session through the parser imported as LaunchArgs, so it
        // has to be parsed before Initialize.
        ASSERT_TRUE(CommandLine(c.args));
        Ref<CSharedSession> session;
        CSharedSession::GetInstance(&session);
        qvltest::SetImport(session.Get(), "StringFactory", static_cast<qvl::IStringFactory*>(strings.Get()));
        qvltest::SetImport(session.Get(), "CollectionFactory",
                           static_cast<qvl::ICollectionFactory*>(collections.Get()));
        qvltest::SetImport(session.Get(), "Logger", static_cast<qvl::ILogger*>(logger.Get()));
        qvltest::SetImport(session.Get(), "CooperativeClientFactory",
                           static_cast<ICooperativeClientFactory*>(factory.Get()));
        qvltest::SetImport(session.Get(), "SimpleMapFactory", static_cast<qvl::IFactory*>(m_maps.Get()));
        qvltest::SetImport(session.Get(), "LaunchArgs", m_parser.Get());
        // Should the session ask about the link, the answer is no, and no dialog holds up the
        // test.
        session->SetRoomLinkQuestion([](const std::string&) { return false; });
        ASSERT_EQ(session->Initialize(), 0);
        // A raw pointer, read only before Uninitialize: after that the session no longer gives out
        // an action.
        vk::IOpenRoomAction* action = session->PendingRoomAction();
        ASSERT_EQ(action != nullptr, c.roomId != nullptr) << testing::PrintToString(c.args);
        if (action != nullptr) {
            EXPECT_EQ(RoomIdOf(action), c.roomId);
            EXPECT_EQ(UserEmailOf(action), c.email);
            bool registered = !c.registered;
            action->IsRegistered(&registered);
            EXPECT_EQ(registered, c.registered);
        }
        ASSERT_EQ(session->Uninitialize(), 0);
        EXPECT_FALSE(session->PendingRoomAction());
        // Each round drops its imports, so the next row's session is wired afresh.
        session->ReleaseImports();
    }
    // Wires the test imports again after the sessions have released theirs, for the tests that
    // follow.
    sltest::WireImports();
}

TEST(OpenRoomAction, KeepsItsTextsAndAnswersItsFaces)
{
    sltest::WireImports();
    // Built directly, without a link.
    Ref<COpenRoomAction> action(new COpenRoomAction("r1", "anna@example.com", false));
    Ref<qvl::IString> text;
    ASSERT_EQ(action->GetRoomId(text.OutParam()), 0);
    EXPECT_EQ(Text(text.Get()), "r1");
    ASSERT_EQ(action->GetUserEmail(text.OutParam()), 0);
    EXPECT_EQ(Text(text.Get()), "anna@example.com");
    bool registered = true;
    ASSERT_EQ(action->IsRegistered(&registered), 0);
    EXPECT_FALSE(registered);
    // The capture covers only the first refused call. rfind with position 0 matches at the start
    // alone, so the message must open the output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(action->GetRoomId(nullptr), -7);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("QVL_CHECK_PRECOND: [Src/COpenRoomAction:", 0), 0u);
    EXPECT_EQ(action->GetUserEmail(nullptr), -7);
    EXPECT_EQ(action->IsRegistered(nullptr), -7);
    void* face = nullptr;
    for (const char* id : {"com.velquor.vk.IOpenRoomAction/1.0", "com.velquor.vk.IRequestedInURLAction/1.0",
                           "com.velquor.general.qvl.IObject/1.0", "com.velquor.general.qvl.IObjectBase/1.0"}) {
        ASSERT_EQ(action->QueryInterface(id, &face), 0) << id;
        // All four ids must give the same address, that of the IOpenRoomAction face.
        EXPECT_EQ(face, static_cast<vk::IOpenRoomAction*>(action.Get())) << id;
        static_cast<qvl::IObjectBase*>(face)->Release();
    }
    EXPECT_EQ(action->QueryInterface("com.velquor.vk.ICommandLineURLRequestParams/1.0", &face), -3);
}

TEST(RoomLink, TheQuestionNamesTheRoomTheUserAndWhatFollows)
{
    const std::string question = OpenRoomQuestion("R1", "anna@example.com", "Stone 7");
    EXPECT_NE(question.find("\"Stone 7\""), std::string::npos);
    EXPECT_NE(question.find("anna@example.com"), std::string::npos);
    EXPECT_NE(question.find("download and open"), std::string::npos);
    // With an empty room name the question falls back to the room id, in the same quotes.
    EXPECT_NE(OpenRoomQuestion("R1", "anna@example.com", "").find("\"R1\""), std::string::npos);
}
