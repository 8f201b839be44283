// The cooperative plug-in's imports as the component manager hands them
// over: the client library's records compiled into the plug-in make their
// texts and lists through the plug-in's own factories, which must reach them
// as the export proxies the manager gives, or every list they make (such as
// the e-mail addresses of an invitation) is missing.
#include "SharedSession.h"

#include "CoopShared.h"
#include "QtApplication.h"
#include "TestSupport.h"

#include "Collection.h"
#include "CooperativeClientFactory.h"
#include "String.h"

#include <ProxyDouble.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace coop;
using qvl::Ref;

TEST(PluginImports, TheClientRecordsMakeTextsAndListsThroughThePluginsImports)
{
    sstest::EnsureApplication();
    Ref<qvl::StringFactory> strings;
    qvl::StringFactory::GetInstance(&strings);
    Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    Ref<sltest::CRecordingLogger> logger(new sltest::CRecordingLogger());
    Ref<CCooperativeClientFactory> factory;
    CCooperativeClientFactory::GetInstance(&factory);
    // The records start with no imports of their own.
    for (const char* property : {"StringFactory", "CollectionFactory", "Logger"})
        factory->SetImport(property, nullptr);
    ASSERT_FALSE(MakeCollection());

    // The plug-in is wired and started as in the installed program.
    Ref<CSharedSession> session;
    CSharedSession::GetInstance(&session);
    qvltest::SetImport(session.Get(), "StringFactory", static_cast<qvl::IStringFactory*>(strings.Get()));
    qvltest::SetImport(session.Get(), "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
    qvltest::SetImport(session.Get(), "Logger", static_cast<qvl::ILogger*>(logger.Get()));
    qvltest::SetImport(session.Get(), "CooperativeClientFactory",
                       static_cast<ICooperativeClientFactory*>(factory.Get()));
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    ASSERT_EQ(session->Initialize(), 0);
    ASSERT_TRUE(session->Client());

    Ref<qvl::ICollection> emails = MakeCollection();
    ASSERT_TRUE(emails);
    EXPECT_EQ(emails->Add(MakeString("guest@example.com").Get()), 0);
    EXPECT_EQ(emails->GetCount(), 1);
    EXPECT_EQ(TextOf(MakeString("stone").Get()), "stone");

    ASSERT_EQ(session->Uninitialize(), 0);
    session->ReleaseImports();
    // The other tests wire the records themselves.
    sltest::WireImports();
}

namespace {

// A client factory that makes no client.
class CRefusingFactory : public ICooperativeClientFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRefusingFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<ICooperativeClientFactory>(ICooperativeClientFactory::IID(), this),
                                    qvl::QueryPart<ICooperativeClientFactory>(qvl::IObject::IID(), this)});
    }
    int CreateClient(bool, int, const char*, ICooperativeClient**) override { return -4; }
    int CreateUserList(IUserList**) override { return -4; }
    int CreateRoomList(IRoomList**) override { return -4; }
    int CreateUserInRoomList(IUserInRoomList**) override { return -4; }
};

}  // namespace

// A factory that refuses the client is told in a box; the plug-in starts
// without one, answers no role, and is a plug-in object of its own kind.
TEST(PluginImports, AClientThatCannotBeMadeIsToldAndLeavesNoRoles)
{
    sstest::EnsureApplication();
    sltest::WireImports();
    Ref<CSharedSession> session;
    CSharedSession::GetInstance(&session);
    Ref<CRefusingFactory> refusing(new CRefusingFactory);
    qvltest::SetImport(session.Get(), "CooperativeClientFactory",
                       static_cast<ICooperativeClientFactory*>(refusing.Get()));
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = box->windowTitle() + "|" + box->text();
                box->close();
            }
    });
    closer.start(20);
    ASSERT_EQ(session->Initialize(), 0);
    EXPECT_EQ(shown, "Error|Cannot create cooperative client instance");
    EXPECT_FALSE(session->Client());
    // Any object stands for a tab here.
    qvl::IObject* tab = static_cast<ICooperativeClientFactory*>(refusing.Get());
    int role = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(session->GetRoleOf(tab, &role), -7);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_CHECK_PRECOND"), std::string::npos);
    EXPECT_EQ(role, -1);
    for (const char* id : {"com.velquor.general.qvl.IConstQVLPlugin/1.0", "com.velquor.general.qvl.IQVLPlugin/1.0"}) {
        void* plugin = nullptr;
        EXPECT_EQ(session->QueryInterface(id, &plugin), 0) << id;
        if (plugin != nullptr)
            static_cast<ISharedSession*>(plugin)->Release();
    }
    ASSERT_EQ(session->Uninitialize(), 0);
    session->ReleaseImports();
    sltest::WireImports();
}
