// A layer of a file past 4 GiB goes to the room with the whole size of its
// file, and a size that large comes back whole from the server's JSON. The
// file is sparse: it takes no room on the disk.
#include "RealViews.h"

#include "CoopEntitySlot.h"
#include "LoadedItem.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace coop;
using qvl::Ref;
using sstest::CCoopLayer;
using sstest::PluginStation;
using sstest::RunUntil;

namespace {

// The "fileSize" of every publication the server received, as its JSON
// holds it.
std::vector<std::string> PublishedSizes(const sltest::NodeServer& server)
{
    rapidjson::Document received;
    received.Parse(sltest::HttpGet("http://" + server.Endpoint() + "/test/received").c_str());
    std::vector<std::string> sizes;
    if (!received.IsArray())
        return sizes;
    for (const rapidjson::Value& event : received.GetArray()) {
        if (!event.IsObject() || !event.HasMember("name") || std::string(event["name"].GetString()) != "room-publish")
            continue;
        const rapidjson::Value& payload = event["args"][0];
        if (payload.HasMember("fileSize"))
            sizes.push_back(std::to_string(payload["fileSize"].GetInt64()));
    }
    return sizes;
}

}  // namespace

TEST(LargeFiles, ALayersFilePastFourGibibytesGoesToTheRoomAndComesBackWhole)
{
    PluginStation station;
    SLTEST_START_SERVER(station.server, "normal");
    Ref<CSharedSession>& session = station.session;
    ASSERT_TRUE(station.Start("lead@example.com"));
    const std::string roomId = sstest::CreateFirstRoom(session->Client(), station.events.Get(), "Stone 5");
    ASSERT_FALSE(roomId.empty());
    const struct {
        const char* what;
        std::uintmax_t size;
    } cases[] = {
        {"past 2 GiB", 3000000000u},
        {"past 4 GiB", 5000000000u},
        {"past 4 GiB by a little", 4294967301u},
    };
    const std::string path = station.scratch.String() + "/rough.avi";
    Ref<sstest::CLoadedItem> item(new sstest::CLoadedItem({path}));
    Ref<CCoopLayer> layer(new CCoopLayer("rough", static_cast<vk::IFileData1*>(item.Get())));
    // The layer is in the tab before the room: its file is not uploaded.
    Ref<vk::IViewTab7> tab = station.wiring.AddTab(1);
    ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 0)->AddLayer(layer->AsLayer()), 0);
    ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
    ASSERT_TRUE(RunUntil([&] {
        Ref<IRoomTabLink> link;
        session->Links()->FindLinkByObject(tab.Get(), link.OutParam());
        int role = -1;
        return link && link->GetStatus() == kLinkConnected && session->GetRoleOf(tab.Get(), &role) >= 0 &&
               role == ROLE_MASTER;
    }));

    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc).close();
        std::filesystem::resize_file(path, c.size);
        ASSERT_TRUE(layer->Change(std::string("state ") + c.what));
        expected.push_back(std::to_string(c.size));
        ASSERT_TRUE(RunUntil([&] { return PublishedSizes(station.server).size() == expected.size(); }));
        EXPECT_EQ(PublishedSizes(station.server).back(), expected.back());

        // The size as the server's JSON carries it reads back whole in a
        // slot of the room.
        const std::string slotJson = R"([{"slotId":"0_0","fileSize":)" + expected.back() + "}]";
        rapidjson::Document json;
        json.Parse(slotJson.c_str());
        Ref<ICoopEntitySlotList> list(new CCoopEntitySlotList(json));
        Ref<ICoopEntitySlot> slot;
        ASSERT_EQ(list->GetAt(0, slot.OutParam()), 0);
        EXPECT_EQ(slot->GetFileSize(), static_cast<int64_t>(c.size));
    }
    std::filesystem::remove(path);
}
