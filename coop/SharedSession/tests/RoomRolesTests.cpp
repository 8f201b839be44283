// Whose publications a station follows: only those of the room's master.
#include "RoomRoles.h"

#include "TestSupport.h"

#include "Room.h"
#include "RoomDataResponse.h"
#include "User.h"

#include <gtest/gtest.h>

using namespace coop;
using qvl::Ref;

namespace {

// Builds one room from JSON with a master, a listener and a guest, then looks up sender ids in it
// and checks which publications count as the master's. SetUp parses the users first, because
// reading the room takes that list.
class RoomRoles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_logger = sltest::WireImports();
        rapidjson::Document users;
        users.Parse(R"([{"userId":"m1"},{"userId":"l1"},{"userId":"g1"}])");
        m_users = Ref<IUserList>(new CUserList(users));
        rapidjson::Document room;
        room.Parse(R"({"roomId":"Room7","users":[
            {"userId":"m1","role":"master","entered":true},
            {"userId":"l1","role":"listener","entered":true},
            {"userId":"g1","role":"guest","entered":false}]})");
        m_room = Ref<CRoom>(new CRoom());
        // A fatal failure here makes gtest skip the test body, so no case runs against a half-read
        // room.
        ASSERT_EQ(m_room->ReadFromJson(room, m_users.Get()), 0);
    }
    Ref<sltest::CRecordingLogger> m_logger;
    Ref<IUserList> m_users;
    Ref<CRoom> m_room;
};

}  // namespace

TEST_F(RoomRoles, OnlyThePublicationsOfTheRoomsMasterAreFollowed)
{
    const struct {
        const char* sender;
        UserRole role;
        bool followed;
    } cases[] = {
        {"m1", kRoleMaster, true},      {"l1", kRoleListener, false}, {"g1", kRoleGuest, false},
        {"stranger", kRoleNone, false}, {"", kRoleNone, false},       {"M1", kRoleNone, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoleInRoom(m_room.Get(), c.sender), c.role) << c.sender;
        Ref<IRoomDataResponse> publication(new CRoomDataResponse("Room7", c.sender, "0", "{\"zoom\":2}"));
        EXPECT_EQ(IsPublishedByMaster(m_room.Get(), publication.Get()), c.followed) << c.sender;
    }
    // Sent by the master, so only the null argument can make the next two checks false.
    Ref<IRoomDataResponse> publication(new CRoomDataResponse("Room7", "m1", "0", "{}"));
    EXPECT_FALSE(IsPublishedByMaster(nullptr, publication.Get()));
    EXPECT_FALSE(IsPublishedByMaster(m_room.Get(), nullptr));
    EXPECT_EQ(RoleInRoom(m_room.Get(), nullptr), kRoleNone);
}
