// Accounts on the socket.io test server for the cooperative mode's tests: a
// client that signs up and in, with a recorder of its events, and a room that
// one account creates and another may be invited to and enter.
#pragma once

#include "CoopShared.h"
#include "TestSupport.h"

#include <memory>
#include <string>

namespace sstest {

// How many events of that name the server has received from all clients.
inline int ReceivedByServer(const sltest::NodeServer& server, const std::string& name)
{
    const std::string body = sltest::HttpGet("http://" + server.Endpoint() + "/test/received");
    int count = 0;
    const std::string key = "\"name\":\"" + name + "\"";
    for (size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1))
        ++count;
    return count;
}

// Signs the client up and in under that e-mail; false when a step failed.
inline bool SignUpAndIn(coop::ICooperativeClient* client, sltest::CEventRecorder* events, const std::string& email)
{
    const coop::RGBColor color{9, 9, 9};
    return client->SignUp(email.c_str(), "pw", email.c_str(), &color) == 0 && events->WaitFor("ThisUserSignedUp") &&
           client->SignIn(email.c_str(), "pw") == 0 && events->WaitFor("ThisUserSignedIn");
}

// The client's user creates a room as its first; its id, or "".
inline std::string CreateFirstRoom(coop::ICooperativeClient* client, sltest::CEventRecorder* events,
                                   const std::string& title)
{
    const coop::RGBColor color{1, 2, 3};
    if (client->CreateRoom(title.c_str(), 1, &color) != 0 || !events->WaitFor("RoomAdded"))
        return "";
    qvl::Ref<coop::IRoomList> rooms;
    qvl::Ref<coop::IRoom> room;
    client->GetRoomList(rooms.OutParam());
    if (!rooms || rooms->GetAt(0, room.OutParam()) != 0)
        return "";
    qvl::Ref<qvl::IString> id;
    room->GetId(id.OutParam());
    return sltest::Text(id.Get());
}

struct Account {
    Account(const std::string& endpoint, const std::string& email)
        : client(sltest::MakeClient(endpoint)), events(new sltest::CEventRecorder()), email(email)
    {
        events->Watch(client.Get());
    }
    // An account over a client made elsewhere (a plug-in object's).
    Account(qvl::Ref<coop::ICooperativeClient> made, const std::string& email)
        : client(std::move(made)), events(new sltest::CEventRecorder()), email(email)
    {
        events->Watch(client.Get());
    }
    ~Account() { events->Unwatch(client.Get()); }
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    bool SignUpAndIn() { return sstest::SignUpAndIn(client.Get(), events.Get(), email); }

    qvl::Ref<coop::ICooperativeClient> client;
    qvl::Ref<sltest::CEventRecorder> events;
    std::string email;
};

// The master creates a room; a guest, when given, is invited and enters it.
// The room's id, or "" when a step failed.
inline std::string OpenSharedRoom(Account& master, Account* guest)
{
    const std::string roomId = CreateFirstRoom(master.client.Get(), master.events.Get(), "Stone 7");
    if (roomId.empty() || guest == nullptr)
        return roomId;
    qvl::Ref<qvl::ICollection> emails = coop::MakeCollection();
    emails->Add(coop::MakeString(guest->email).Get());
    if (master.client->InviteUsersByEmail(roomId.c_str(), emails.Get()) != 0 || !guest->events->WaitFor("RoomAdded") ||
        guest->client->EnterRoom(roomId.c_str()) != 0 || !master.events->WaitFor("RoomUserPresenceChanged"))
        return "";
    return roomId;
}

// The account's user, whose first room is given, creates a second one
// ("Stone 8"); its id, or "".
inline std::string CreateSecondRoom(Account& owner, const std::string& firstRoomId)
{
    const coop::RGBColor color{4, 5, 6};
    if (owner.client->CreateRoom("Stone 8", 1, &color) != 0 || !owner.events->WaitFor("RoomAdded", 2))
        return "";
    qvl::Ref<coop::IRoomList> rooms;
    owner.client->GetRoomList(rooms.OutParam());
    for (int index = 0; rooms && index < rooms->GetCount(); ++index) {
        qvl::Ref<coop::IRoom> each;
        qvl::Ref<qvl::IString> id;
        rooms->GetAt(index, each.OutParam());
        each->GetId(id.OutParam());
        if (sltest::Text(id.Get()) != firstRoomId)
            return sltest::Text(id.Get());
    }
    return "";
}

// Two accounts of that server, signed up and in, the first sharing a room
// with the second: "" on success, otherwise the step that failed.
inline std::string ShareRoomOfTwo(const std::string& endpoint, std::unique_ptr<Account>& master,
                                  std::unique_ptr<Account>& guest, std::string& roomId)
{
    master.reset(new Account(endpoint, "master@example.com"));
    guest.reset(new Account(endpoint, "guest@example.com"));
    if (!master->SignUpAndIn() || !guest->SignUpAndIn())
        return "sign-in";
    roomId = OpenSharedRoom(*master, guest.get());
    return roomId.empty() ? "room" : "";
}

}  // namespace sstest
