// The tabs, views and layers that share their state, as the plug-in keeps
// track of them without a server: which of them get a slot in the list a
// master sends, how many listeners are dropped when something leaves the
// tabs, and what becomes of a state change whose sender or argument is not
// what a tab, a view or a layer raises.
#include "SharedSession.h"

#include "Accounts.h"
#include "CoopLayer.h"
#include "LoadedItem.h"
#include "OpenedRooms.h"
#include "QtApplication.h"
#include "RoomDataServer.h"
#include "SlotList.h"
#include "StateRouter.h"
#include "ToolsWiring.h"

#include "CombinedRoomFile.h"

#include <gtest/gtest.h>

#include <functional>

using namespace coop;
using qvl::Ref;

namespace coop {
// A slot as a failed comparison shows it.
void PrintTo(const SlotEntry& slot, std::ostream* out) { *out << slot.id << " " << slot.filePath << " " << slot.type; }
}  // namespace coop

namespace {

// A data item of a file that belongs to the room group given ("" for none).
Ref<sstest::CLoadedItem> ItemOfGroup(const std::string& group)
{
    Ref<sstest::CLoadedItem> item(new sstest::CLoadedItem({"/stones/" + group + ".jpg"}));
    if (!group.empty()) {
        Ref<CCombinedRoomFile> file(new CCombinedRoomFile(group));
        EXPECT_EQ(item->SetUserData(kCombinedRoomFileKey, static_cast<ICombinedRoomFile*>(file.Get())), 0);
    }
    return item;
}

// A layer that shares its state, or one that shares none, of the data given.
Ref<vk::IDataViewLayer> Layer(bool shares, const char* title, vk::IData* data = nullptr)
{
    if (!shares)
        return Ref<vk::IDataViewLayer>(new tabstest::CTestLayer(title, data));
    Ref<sstest::CCoopLayer> layer(new sstest::CCoopLayer(title, data));
    return layer->AsLayer();
}

}  // namespace

TEST(SharedItems, OnlyLayersThatShareTheirStateGetASlotAndKeepTheirPositions)
{
    sstest::EnsureApplication();
    toolstest::ToolsWiring wiring;
    Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    ASSERT_GE(tab->GetViewsCount(), 2);
    // The first view: a layer that shares no state though its file is in
    // the room, two that share theirs, and one that shares none and whose
    // file is in no group; the other views have no layers.
    Ref<sstest::CLoadedItem> a = ItemOfGroup("group-a"), b = ItemOfGroup("group-b"), c = ItemOfGroup("group-c"),
                             d = ItemOfGroup("");
    Ref<vk::IDataViewLayer> layers[] = {
        Layer(false, "A", static_cast<vk::IFileData1*>(a.Get())),
        Layer(true, "B", static_cast<vk::IFileData1*>(b.Get())),
        Layer(true, "C", static_cast<vk::IFileData1*>(c.Get())),
        Layer(false, "D", static_cast<vk::IFileData1*>(d.Get())),
    };
    for (const Ref<vk::IDataViewLayer>& layer : layers)
        ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 0)->AddLayer(layer.Get()), 0);

    int warnings = 0;
    const std::vector<SlotEntry> listed = SlotsOfTab(tab.Get(), [&](const char*) { ++warnings; });
    std::vector<SlotEntry> wanted = {
        {"tab", "", "tab"},
        {"0", "", "view"},
        {"0_1", "group-b", "layer"},
        {"0_2", "group-c", "layer"},
    };
    for (int view = 1; view < tab->GetViewsCount(); ++view)
        wanted.push_back({std::to_string(view), "", "view"});
    EXPECT_EQ(listed, wanted);
    EXPECT_EQ(warnings, 0) << "a layer without a slot is not missing a room file";
}
