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
