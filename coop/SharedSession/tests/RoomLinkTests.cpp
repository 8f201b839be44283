// Room links of the command line and the request they make.
#include "RoomLink.h"

#include <gtest/gtest.h>

using namespace coop;

TEST(RoomLink, LinksAreSplitIntoAnActionAndQueryParameters)
{
    const struct {
        const char* link;
        bool isUrl;
        const char* action;
        std::map<std::string, std::string> parameters;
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
        {"", false, "", {}},
        {"qvlapp://a?novalue&=v&x=y=z&k=1&k=2", true, "a", {{"k", "2"}}},
        {"qvlapp://a?k=v=", true, "a", {{"k", "v"}}},
        {"qvlapp://a?k==", true, "a", {{"k", ""}}},
    };
    for (const auto& c : cases) {
        const std::optional<UrlRequest> request = ParseRoomLink(c.link);
        ASSERT_EQ(request.has_value(), c.isUrl) << c.link;
        if (!request)
            continue;
        EXPECT_EQ(request->action, c.action) << c.link;
        EXPECT_EQ(request->parameters, c.parameters) << c.link;
    }
}

TEST(RoomLink, OnlyAnOpenRoomLinkWithARoomIdMakesARequestInLowerCase)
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
        {"qvlapp://coopplugin?action=openroom&roomid=", false, "", "", true},
        {"qvlapp://coopplugin?action=openroom", false, "", "", true},
        {"qvlapp://coopplugin?action=leaveroom&roomid=r", false, "", "", true},
        {"qvlapp://other?action=openroom&roomid=r", false, "", "", true},
        {"qvlapp://coopplugin?roomid=r", false, "", "", true},
    };
    for (const auto& c : cases) {
        const std::optional<OpenRoomRequest> request = ReadOpenRoomRequest(c.link);
        ASSERT_EQ(request.has_value(), c.made) << c.link;
        if (!request)
            continue;
        EXPECT_EQ(request->roomId, c.roomId) << c.link;
        EXPECT_EQ(request->userEmail, c.email) << c.link;
        EXPECT_EQ(request->registered, c.registered) << c.link;
    }
}

TEST(RoomLink, TheQuestionNamesTheRoomTheUserAndWhatFollows)
{
    const OpenRoomRequest request{"R1", "anna@example.com", true};
    const std::string question = OpenRoomQuestion(request, "Stone 7");
    EXPECT_NE(question.find("\"Stone 7\""), std::string::npos);
    EXPECT_NE(question.find("anna@example.com"), std::string::npos);
    EXPECT_NE(question.find("download and open"), std::string::npos);
    EXPECT_NE(OpenRoomQuestion(request, "").find("\"R1\""), std::string::npos);
}
