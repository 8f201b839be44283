// The cooperative plug-in object in the application as it is installed: the
// shell's tabs then leave the commit of their state to the plug-in, so every
// tab, whenever it was opened, must change as before when no room is joined,
// also when no client of the cooperative server could be made.
#include "SharedSession.h"

#include "Accounts.h"
#include "QtApplication.h"
#include "TabState.h"
#include "ToolsWiring.h"

#include "CooperativeClientFactory.h"

#include <gtest/gtest.h>

using namespace coop;
using qvl::Ref;

namespace {

using sstest::ActiveIndex;

// Activates each view of the tab in turn and tells whether the tab followed.
bool FollowsActivation(vk::IViewTab* tab)
{
    for (int index = tab->GetViewsCount() - 1; index >= 0; --index) {
        qvl::Ref<qvl::IObject> view;
        if (tab->GetView(index, view.OutParam()) < 0 || tab->ActivateView(view.Get()) < 0 || ActiveIndex(tab) != index)
            return false;
    }
    return true;
}

}  // namespace

TEST(PluginObject, TabsOutsideRoomsChangeAsWithoutThePlugin)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Ref<CCooperativeClientFactory> factory;
    CCooperativeClientFactory::GetInstance(&factory);
    // With a client (of a server that is never reached) and without one.
    for (const bool withClient : {true, false}) {
        toolstest::ToolsWiring wiring;
        Ref<CSharedSession> session;
        CSharedSession::GetInstance(&session);
        // The shell sees the plug-in: its tabs commit nothing by themselves.
        wiring.tabs.Import("SharedSession", static_cast<ISharedSession*>(session.Get()));
        qvltest::SetImport(session.Get(), "Application", wiring.Application());
        qvltest::SetImport(session.Get(), "CooperativeClientFactory",
                           withClient ? static_cast<ICooperativeClientFactory*>(factory.Get()) : nullptr);
        session->SetRoomLinkQuestion([](const std::string&) { return false; });
        Ref<vk::IViewTab7> before = wiring.AddTab(2);
        ASSERT_EQ(session->Initialize(), 0);
        EXPECT_EQ(bool(session->Client()), withClient);
        Ref<vk::IViewTab7> after = wiring.AddTab(2);
        // Views laid out after the tab was followed.
        ASSERT_EQ(before->SetViewLayoutType(4), 0);
        ASSERT_EQ(before->GetViewsCount(), 4);

        EXPECT_TRUE(FollowsActivation(before.Get())) << withClient;
        EXPECT_TRUE(FollowsActivation(after.Get())) << withClient;
        int role = -1;
        ASSERT_EQ(session->GetRoleOf(after.Get(), &role), 0);
        EXPECT_EQ(role, ROLE_MASTER);

        // A closed tab is no longer followed; the one left still is.
        ASSERT_EQ(wiring.area->RemoveTab(after.Get()), 0);
        EXPECT_TRUE(FollowsActivation(before.Get())) << withClient;

        ASSERT_EQ(session->Uninitialize(), 0);
        session->ReleaseImports();
        wiring.tabs.Unset("SharedSession");
    }
}
