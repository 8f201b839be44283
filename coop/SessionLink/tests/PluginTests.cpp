// The built plug-in as the component manager meets it: its two exports and
// the client factory's creation operations.
#include "TestSupport.h"

#include <qvl/interfaces/IPlugin.h>

#include <ProxyDouble.h>
#include <String.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

using namespace coop;
using namespace qvl;

namespace {

using GetExportFn = int (*)(const char*, IObject**);
const char* const kClientFactory = "com.velquor.cooplib.CCooperativeClientFactory/1.0";
const char* const kCombinedFactory = "com.velquor.cooplib.CCombinedRoomFileFactory/1.0";

class SessionLinkPlugin : public ::testing::Test {
protected:
    // Runs once before the first test, so the tests share one loaded library through the static
    // members. QVL_BIN_DIR must be set, since a std::string cannot be built from the null that
    // getenv gives for an unset name.
    static void SetUpTestSuite()
    {
        const std::string path = std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/SessionLink.qvllib";
        // RTLD_NOW resolves the library's functions at once, so a missing one fails here, with
        // dlerror's text, and not at some later call.
        s_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_handle, nullptr) << dlerror();
        s_getExport = reinterpret_cast<GetExportFn>(dlsym(s_handle, "GetExport"));
        ASSERT_NE(s_getExport, nullptr);
    }
    // A result of 0 hands over a reference, which Adopt takes over; any other result becomes an
    // empty Ref, so callers test the Ref alone.
    static Ref<IObject> Export(const char* id)
    {
        IObject* object = nullptr;
        return s_getExport(id, &object) == 0 ? Ref<IObject>::Adopt(object) : Ref<IObject>();
    }
    static void* s_handle;
    static GetExportFn s_getExport;
};
void* SessionLinkPlugin::s_handle = nullptr;
GetExportFn SessionLinkPlugin::s_getExport = nullptr;

}  // namespace

TEST_F(SessionLinkPlugin, ExportsItsTwoFactoriesAndNothingElse)
{
    Ref<IObject> first = Export(kClientFactory);
    Ref<IObject> second = Export(kClientFactory);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_TRUE(QueryRef<ICooperativeClientFactory>(first));
    EXPECT_TRUE(QueryRef<IImportsContainer>(first));
    EXPECT_TRUE(QueryRef<ICombinedRoomFileFactory>(Export(kCombinedFactory)));
    // The pointer starts as a non-null marker, so the null found afterwards proves that a failed
    // request clears it. The identifier differs from the real one in case alone: the match is
    // exact.
    IObject* object = reinterpret_cast<IObject*>(0x1);
    EXPECT_EQ(s_getExport("com.velquor.cooplib.ccooperativeclientfactory/1.0", &object), -1);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(s_getExport(kClientFactory, nullptr), -1);
}

TEST_F(SessionLinkPlugin, TheClientFactoryMakesClientsForEveryServerType)
{
    Ref<ICooperativeClientFactory> factory = QueryRef<ICooperativeClientFactory>(Export(kClientFactory));
    ASSERT_TRUE(factory);
    Ref<IImportsContainer> imports = QueryRef<IImportsContainer>(factory);
    Ref<StringFactory> strings;
    StringFactory::GetInstance(&strings);
    qvltest::SetImport(imports.Get(), "StringFactory", static_cast<IStringFactory*>(strings.Get()));

    Ref<ICooperativeClient> client;
    EXPECT_EQ(factory->CreateClient(false, kServerCustom, nullptr, client.OutParam()), -4);
    EXPECT_FALSE(client);
    EXPECT_EQ(factory->CreateClient(false, kServerCustom, "127.0.0.1:1", nullptr), -4);
    // Type 7 still yields a client; the failure comes at Connect, not at creation.
    ASSERT_EQ(factory->CreateClient(false, 7, "ignored:1", client.OutParam()), 0);
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->Connect(), -1);  // no endpoint: no connection, and at once
    // Starts as true so that the false below must have been written by the call.
    bool signedIn = true;
    client->IsSignedIn(&signedIn);
    EXPECT_FALSE(signedIn);
    EXPECT_EQ(client->Disconnect(), 0);
    // A custom server of no name is a client of none.
    Ref<ICooperativeClient> unnamed;
    ASSERT_EQ(factory->CreateClient(false, kServerCustom, "", unnamed.OutParam()), 0);
    EXPECT_EQ(unnamed->Connect(), -1);

    Ref<IRoomList> rooms;
    EXPECT_EQ(factory->CreateRoomList(nullptr), -4);
    ASSERT_EQ(factory->CreateRoomList(rooms.OutParam()), 0);
    EXPECT_EQ(rooms->GetCount(), 0);
    // The caller's reference is the one and only: the factory keeps none to a list it has made.
    EXPECT_EQ(rooms->GetRefCount(), 1);
    Ref<IUserList> users;
    ASSERT_EQ(factory->CreateUserList(users.OutParam()), 0);
    EXPECT_EQ(users->GetCount(), 0);
    // Lets the string factory go while this test's own reference to it is still held.
    imports->ReleaseImports();
}
