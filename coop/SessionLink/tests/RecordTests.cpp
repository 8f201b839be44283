// Rooms, users, slots, files and cursors as the client reads them from the
// server's JSON, without a network.
#include "TestSupport.h"

#include "CombinedRoomFile.h"
#include "CoopEntitySlot.h"
#include "MouseCursorManager.h"
#include "Room.h"
#include "RoomFile.h"
#include "RoomDataResponse.h"
#include "RoomFileList.h"
#include "ThreadSafeLists.h"
#include "User.h"
#include "UserToRoomNotification.h"

#include <Collection.h>

#include <gtest/gtest.h>

using namespace coop;
using namespace qvl;
using sltest::Text;

namespace {

// Parse copies what it needs, so the text may be a temporary of the caller. Bad JSON marks the
// test as failed, but the document is still returned and the test goes on.
rapidjson::Document Json(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// Each test gets its own fixture, with the imports wired before its body runs. Holding the logger
// keeps it alive until the test is over.
class Records : public ::testing::Test {
protected:
    void SetUp() override { m_logger = sltest::WireImports(); }
    Ref<sltest::CRecordingLogger> m_logger;
};

// Gives an event's argument as "room/slot". The argument must be a cursor move, since the queried
// reference is used without a test.
std::string RoomOf(IObject* argument)
{
    Ref<ICoopMouseMove> move = QueryRef<ICoopMouseMove>(argument);
    Ref<IString> room, slot;
    move->GetRoomId(room.OutParam());
    move->GetSlotId(slot.OutParam());
    return Text(room.Get()) + "/" + Text(slot.Get());
}

}  // namespace

TEST_F(Records, CursorEventsNameTheRoomAndTheSlotThatGainedOrLostTheirOnlyCursor)
{
    Ref<CMouseCursorManager> store(new CMouseCursorManager());
    Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    // True subscribes the recorder; the same call with false at the end of the test takes it off
    // again.
    store->CursorsChangedInSlot(events.Get(), 0, true);
    // The local reference ends with the lambda, so after each call the move lives on through the
    // store's reference.
    auto update = [&](const char* user, const char* room, const char* slot, float x) {
        Ref<CMouseMove> move(new CMouseMove(x, 1, user, room, slot));
        return store->Update(move.Get());
    };

    // The slot was empty, so its first cursor raises one event.
    update("u", "R1", "tab", 1);
    ASSERT_EQ(events.Get()->Count("CursorsChangedInSlot"), 1);
    EXPECT_EQ(RoomOf(events->Last("CursorsChangedInSlot").Get()), "R1/tab");
    update("u", "R1", "tab", 2);  // moving inside a slot changes no slot
    EXPECT_EQ(events->Count("CursorsChangedInSlot"), 1);

    // "tab" of another room is another slot: the first loses its cursor and
    // the second gains one, each reported with its own room (taken as one
    // slot, the first room's view would be told of nothing and keep drawing
    // the cursor that left it).
    update("u", "R2", "tab", 3);
    // One event for R1/tab, now empty, and one for R2/tab, now occupied, bring the count from 1 to
    // 3.
    ASSERT_EQ(events->Count("CursorsChangedInSlot"), 3);
    Ref<ICoopMouseList> r1, r2;
    store->GetCursorsInSlot("R1", "tab", r1.OutParam());
    store->GetCursorsInSlot("R2", "tab", r2.OutParam());
    EXPECT_EQ(r1->GetCount(), 0);
    ASSERT_EQ(r2->GetCount(), 1);
    Ref<ICoopMouseMove> copy;
    r2->GetAt(0, copy.OutParam());
    EXPECT_EQ(copy->GetX(), 3);
    // The list holds one cursor, so index 1 is past its end and gives -1.
    EXPECT_EQ(r2->GetAt(1, copy.OutParam()), -1);

    // The slot already held u's cursor, so v's arrival does not turn it from empty to occupied and
    // no event is raised.
    update("v", "R2", "tab", 4);  // a second cursor in an occupied slot
    EXPECT_EQ(events->Count("CursorsChangedInSlot"), 3);
    // Remove takes the user first and then the room. It returns 0 even when nothing matches, so it
    // is the count of 2 below that shows both cursors are still there.
    EXPECT_EQ(store->Remove("R2", "u"), 0);  // room first: nothing matches
    store->GetCursorsInSlot("R2", "tab", r2.OutParam());
    EXPECT_EQ(r2->GetCount(), 2);
    store->Remove("u", "R2");
    // Needs no room: the user's cursor goes wherever it is.
    store->RemoveUser("v");
    store->GetCursorsInSlot("R2", "tab", r2.OutParam());
    EXPECT_EQ(r2->GetCount(), 0);
    EXPECT_EQ(events->Count("CursorsChangedInSlot"), 3);  // removals raise nothing
    // A null room is refused with -7, unlike a slot without cursors, which gives an empty list.
    EXPECT_EQ(store->GetCursorsInSlot(nullptr, "tab", r2.OutParam()), -7);
    store->CursorsChangedInSlot(events.Get(), 0, false);
}

// The store keeps the reported move itself until the user's next move, and
// hands out copies of it.
TEST_F(Records, TheCursorStoreHoldsTheMoveItselfAndHandsOutCopies)
{
    Ref<CMouseCursorManager> store(new CMouseCursorManager());
    Ref<CMouseMove> move(new CMouseMove(5, 6, "u", "R", "0"));
    ASSERT_EQ(store->Update(move.Get()), 0);
    // One reference is the test's and the other the store's, so the store took the object itself.
    EXPECT_EQ(move->GetRefCount(), 2);
    Ref<ICoopMouseList> list;
    store->GetCursorsInSlot("R", "0", list.OutParam());
    Ref<ICoopMouseMove> copy;
    ASSERT_EQ(list->GetAt(0, copy.OutParam()), 0);
    // Both sides are brought to the same base type first, because pointers to different bases of
    // one object need not be equal. What differs here is therefore the object, not the view of it.
    EXPECT_NE(static_cast<IObjectBase*>(copy.Get()),
              static_cast<IObjectBase*>(static_cast<ICoopMouseMove*>(move.Get())));
    EXPECT_EQ(copy->GetX(), 5);
    // Handing out the copy left no further reference on the stored move.
    EXPECT_EQ(move->GetRefCount(), 2);
    Ref<CMouseMove> next(new CMouseMove(7, 8, "u", "R", "0"));
    store->Update(next.Get());
    // The user's next move takes the place of this one and the store lets it go, which leaves the
    // test's reference.
    EXPECT_EQ(move->GetRefCount(), 1);
    store->RemoveUser("u");
    EXPECT_EQ(next->GetRefCount(), 1);
}

TEST_F(Records, RoomTimesReadIntegersAndDecimalTextsAndRefuseOtherTexts)
{
    struct Case {
        const char* value;
        int64_t expected;
    };
    // Whole numbers and their decimal texts are read; a fraction, a boolean and an object leave 0
    // without an error. 18446744073709551615 is 2^64 - 1, and its 64 bits taken as a signed number
    // are -1.
    const Case cases[] = {{"1700000000123", 1700000000123},
                          {"\"1700000000123\"", 1700000000123},
                          {"\"-5\"", -5},
                          {"12.5", 0},
                          {"true", 0},
                          {"{}", 0},
                          {"18446744073709551615", -1}};
    for (const Case& c : cases) {
        const std::string text = std::string("{\"creationTime\":") + c.value + "}";
        // A new room for each value, so an expected 0 cannot hide a time left over from the round
        // before.
        Ref<CRoom> room(new CRoom());
        EXPECT_EQ(room->ReadFromJson(Json(text.c_str()), nullptr), 0) << c.value;
        EXPECT_EQ(room->GetCreationTime(), c.expected) << c.value;
    }
    // A text that is there but is not wholly a number throws, whereas a value of another kind is
    // passed over. Refused are a word, a trailing space, an empty text and twenty nines, which
    // exceed the signed 64-bit range.
    for (const char* bad : {"\"soon\"", "\"12 \"", "\"\"", "\"99999999999999999999\""}) {
        const std::string text = std::string("{\"lastActivityTime\":") + bad + "}";
        Ref<CRoom> room(new CRoom());
        EXPECT_THROW(room->ReadFromJson(Json(text.c_str()), nullptr), PeerDataError) << bad;
    }
}

TEST_F(Records, RoomMembersReferToKnownUsersOrFailWithoutAnEmail)
{
    // The list of all users is what ReadFromJson looks members up in, by their ids.
    Ref<IUserList> all(new CUserList(Json(R"([{"userId":"u1","name":"QW5uYQ=="},{"userId":"u2"}])")));
    Ref<IUser> anna;
    all->FindById("u1", anna.OutParam());

    Ref<CRoom> room(new CRoom());
    // Titles and e-mails arrive as Base64: "Um9vbQ==" reads as "Room". Colors are hexadecimal
    // pairs in either case, so "#0a0B0c" gives 10, 11 and 12.
    ASSERT_EQ(room->ReadFromJson(Json(R"({"roomId":"r","title":"Um9vbQ==","color":"#0a0B0c",
        "users":[{"userId":"u1","role":"master","entered":true},
                 {"userId":"x","email":"eEBleC5jb20=","entered":"yes","role":"Master"}],
        "slots":[{"slotId":"0"}],"files":[{"fileId":"f","fileName":"a.jpg","groupId":"g"}]})"),
                                 all.Get()),
              0);
    EXPECT_EQ(room->Id(), "r");
    Ref<IString> title;
    room->GetTitle(title.OutParam());
    EXPECT_EQ(Text(title.Get()), "Room");
    EXPECT_EQ(room->GetColor(), (RGBColor{10, 11, 12}));
    Ref<IUserInRoomList> members;
    room->GetUsersInRoom(members.OutParam());
    ASSERT_EQ(members->GetCount(), 2);
    Ref<IUserInRoom> first, second;
    members->GetAt(0, first.OutParam());
    members->GetAt(1, second.OutParam());
    // The member refers to the very user object of the list, not to a copy of it.
    EXPECT_EQ(first->GetUser(), anna.Get());
    EXPECT_EQ(first->GetRole(), kRoleMaster);
    EXPECT_TRUE(first->IsEntered());
    // "x" is not in the list, but the entry has an e-mail, so a user is made from that. The
    // unknown id is not carried over and reads as empty.
    EXPECT_EQ(UserIdOf(second->GetUser()), "");
    Ref<IString> email;
    second->GetUser()->GetEmail(email.OutParam());
    EXPECT_EQ(Text(email.Get()), "x@ex.com");
    // "yes" is a text and not a boolean, so it does not count as entered. "Master" is not
    // "master": role names are matched exactly, and an unknown one gives no role and an empty
    // name.
    EXPECT_FALSE(second->IsEntered());
    EXPECT_EQ(second->GetRole(), kRoleNone);
    EXPECT_STREQ(second->GetRoleName(), "");

    // A member who is neither in the list nor has an e-mail fails the whole record. The slots are
    // well formed, yet the room is left without them too, so a caller that gets -1 finds no
    // half-read lists.
    Ref<CRoom> broken(new CRoom());
    EXPECT_EQ(broken->ReadFromJson(Json(R"({"roomId":"b","users":[{"userId":"nobody"}],"slots":[{"slotId":"0"}]})"),
                                   all.Get()),
              -1);
    broken->GetUsersInRoom(members.OutParam());
    Ref<ICoopEntitySlotList> slots;
    broken->GetSlots(slots.OutParam());
    EXPECT_EQ(members->GetCount(), 0);
    EXPECT_EQ(slots->GetCount(), 0u);
}

TEST_F(Records, RoomListsAreSortedSnapshots)
{
    // The latest activity comes first: times 9, 7, 5 and 1 give b, c, a, b. Two rooms may share an
    // id, and both are kept.
    Ref<IRoomList> list(new CRoomList(Json(R"([{"roomId":"a","lastActivityTime":5},
        {"roomId":"b","lastActivityTime":9},{"roomId":"c","lastActivityTime":7},{"roomId":"b","lastActivityTime":1}])"),
                                      nullptr));
    std::string order;
    for (unsigned i = 0; i < 4; ++i) {
        Ref<IRoom> room;
        list->GetAt(i, room.OutParam());
        order += RoomIdOf(room.Get());
    }
    EXPECT_EQ(order, "bcab");
    Ref<IRoomList> without;
    // Both rooms called "b" are left out of the new list, so 4 becomes 2, while the list that was
    // asked keeps its 4.
    list->WithRoomRemoved("b", without.OutParam());
    EXPECT_EQ(without->GetCount(), 2);
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_FALSE(without->Contains("b"));

    // A reader keeps the list it took; a publication brings a new one.
    Ref<CThreadSafeRoomList> holder(new CThreadSafeRoomList(list.Get()));
    Ref<IRoomList> taken;
    holder->GetList(taken.OutParam());
    Ref<CRoom> added(new CRoom());
    added->ReadFromJson(Json(R"({"roomId":"d","lastActivityTime":100})"), nullptr);
    // AddRoom publishes a new list and does not touch the current one, so taken still counts 4.
    // The new room's time of 100 is the highest and puts it at the front.
    ASSERT_EQ(holder->AddRoom(added.Get()), 0);
    Ref<IRoomList> latest;
    holder->GetList(latest.OutParam());
    EXPECT_EQ(taken->GetCount(), 4);
    EXPECT_EQ(latest->GetCount(), 5);
    Ref<IRoom> front;
    latest->GetAt(0, front.OutParam());
    EXPECT_EQ(RoomIdOf(front.Get()), "d");

    // Re-sorting publishes the same list object in its new order.
    Ref<IRoom> last;
    latest->GetAt(4, last.OutParam());
    // Index 4 is the room with the oldest activity. A new time alone moves nothing: the order
    // changes when the list is sorted again.
    last->SetLastActivityTime(1000);
    ASSERT_EQ(holder->SortAndRepublish(), 0);
    Ref<IRoomList> sorted;
    holder->GetList(sorted.OutParam());
    // Unlike AddRoom, this makes no new list, so a reader that holds latest sees its order change.
    EXPECT_EQ(sorted.Get(), latest.Get());
    sorted->GetAt(0, front.OutParam());
    // The rooms themselves are not copied by sorting: the one that was last is now the first, as
    // the same object.
    EXPECT_EQ(front.Get(), last.Get());
}

// A holder made without a list refuses every operation and stays without
// one; holders answer no identifier but the base one.
TEST_F(Records, ListHoldersWithoutAListRefuseAndAnswerOnlyTheBaseIdentifier)
{
    Ref<CRoom> room(new CRoom());
    // The temporary that FromEmail returns lives to the end of this statement, long enough for
    // user to take its own reference.
    Ref<IUser> user(CUser::FromEmail("a@example.com").Get());
    Ref<CThreadSafeRoomList> rooms(new CThreadSafeRoomList(nullptr));
    Ref<CThreadSafeUserList> users(new CThreadSafeUserList(nullptr));
    Ref<IRoomList> roomList;
    Ref<IUserList> userList;
    // Without a list the getter fails with -1 and does not hand out an empty list; ReadList,
    // below, answers with an empty reference.
    EXPECT_EQ(rooms->GetList(roomList.OutParam()), -1);
    EXPECT_EQ(rooms->AddRoom(room.Get()), -1);
    EXPECT_EQ(rooms->RemoveRoom("a"), -1);
    EXPECT_EQ(users->GetList(userList.OutParam()), -1);
    EXPECT_EQ(users->AddUser(user.Get()), -1);
    EXPECT_FALSE(rooms->ReadList());
    EXPECT_FALSE(users->ReadList());

    Ref<CThreadSafeSlotList> slots(new CThreadSafeSlotList(nullptr));
    void* part = nullptr;
    // A successful query adds a reference, hence the count of 2 and the Release by hand. The
    // refused queries add none, so there is nothing to release after them.
    EXPECT_EQ(slots->QueryInterface(IObjectBase::IID(), &part), 0);
    EXPECT_EQ(part, static_cast<void*>(static_cast<IObjectBase*>(slots.Get())));
    EXPECT_EQ(slots->GetRefCount(), 2);
    slots->Release();
    EXPECT_TRUE(slots->IsUnique());
    EXPECT_EQ(slots->QueryInterface(IObject::IID(), &part), -3);
    EXPECT_EQ(slots->QueryInterface(ICoopEntitySlotList::IID(), &part), -3);
    // A null output is refused with the same -3 as an unknown identifier, even for the identifier
    // that is otherwise answered.
    EXPECT_EQ(slots->QueryInterface(IObjectBase::IID(), nullptr), -3);

    // A room given no member or slot list holds none.
    ASSERT_EQ(room->SetUsersInRoom(nullptr), 0);
    Ref<IUserInRoomList> members;
    // An absent member list is a success with an empty reference, while absent slots, below, are
    // an error of -1. Callers must therefore test the reference here and the result there.
    ASSERT_EQ(room->GetUsersInRoom(members.OutParam()), 0);
    EXPECT_FALSE(members);
    ASSERT_EQ(room->SetSlots(nullptr), 0);
    Ref<ICoopEntitySlotList> roomSlots;
    EXPECT_EQ(room->GetSlots(roomSlots.OutParam()), -1);
}

// Each record answers its own interface and the bases it is built on, and
// nothing else: the publication and error records are no objects with events
// of their own, though they travel as the client's event arguments.
TEST_F(Records, EachRecordAnswersItsInterfaceAndItsBasesOnly)
{
    // The records are held by their common base so that one loop can query them all; isObject says
    // whether IObject is expected to be answered as well.
    struct Case {
        const char* name;
        Ref<IObjectBase> record;
        const char* own;
        bool isObject;
    };
    // Each new record is cast to its own interface first, which settles the path to IObjectBase
    // should its class have more than one.
    const Case cases[] = {
        {"room", Ref<IObjectBase>(static_cast<IRoom*>(new CRoom())), IRoom::IID(), true},
        {"room list", Ref<IObjectBase>(static_cast<IRoomList*>(new CRoomList())), IRoomList::IID(), false},
        {"room file", Ref<IObjectBase>(static_cast<IRoomFile*>(new CRoomFile())), IRoomFile::IID(), true},
        {"room file list", Ref<IObjectBase>(static_cast<IRoomFileList*>(new CRoomFileList())), IRoomFileList::IID(),
         true},
        {"publication", Ref<IObjectBase>(static_cast<IRoomDataResponse*>(new CRoomDataResponse("r", "u", "0", "{}"))),
         IRoomDataResponse::IID(), false},
        {"error", Ref<IObjectBase>(static_cast<IServerResponseBase*>(new CServerResponseBase("no"))),
         IServerResponseBase::IID(), false},
    };
    // Each query that succeeds adds a reference, released before out is used again. Setting out to
    // null in between keeps a refused query from releasing the previous answer a second time.
    for (const Case& c : cases) {
        void* out = nullptr;
        EXPECT_EQ(c.record->QueryInterface(c.own, &out), 0) << c.name;
        if (out != nullptr)
            static_cast<IObjectBase*>(out)->Release();
        out = nullptr;
        EXPECT_EQ(c.record->QueryInterface(IObjectBase::IID(), &out), 0) << c.name;
        if (out != nullptr)
            static_cast<IObjectBase*>(out)->Release();
        out = nullptr;
        // The lists are not alike: a room file list answers IObject, a room list does not.
        EXPECT_EQ(c.record->QueryInterface(IObject::IID(), &out), c.isObject ? 0 : -3) << c.name;
        if (out != nullptr)
            static_cast<IObjectBase*>(out)->Release();
        out = nullptr;
        // None of the records is a user, so this foreign identifier has to fail for every row, and
        // no release follows.
        EXPECT_EQ(c.record->QueryInterface(IUser::IID(), &out), -3) << c.name;
    }
}

TEST_F(Records, AFileListThatChangesRaisesItsEventOnce)
{
    Ref<CRoom> room(new CRoom());
    Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    room->FileListChanged(events.Get(), 0, true);
    // The groups come in the order A, B, A, so the two files of A are not neighbours.
    const char* aba = R"([{"fileId":"1","fileName":"a","groupId":"A"},{"fileId":"2","fileName":"b","groupId":"B"},
                          {"fileId":"3","fileName":"c","groupId":"A"}])";
    Ref<IRoomFileList> files(new CRoomFileList(Json(aba)));
    room->SetFileList(files.Get());
    Ref<IRoomFileList> same(new CRoomFileList(Json(aba)));
    // The second list has the same content in another object. It is dropped: no event is raised,
    // and the list held afterwards is still the first.
    room->SetFileList(same.Get());
    EXPECT_EQ(events->Count("FileListChanged"), 1);
    Ref<IRoomFileList> held;
    room->GetFileList(held.OutParam());
    EXPECT_EQ(held.Get(), files.Get());

    Ref<ICollection> combined;
    ASSERT_EQ(room->GetCombinedFiles(combined.OutParam()), 0);
    // Files are gathered by group wherever they stand: 1 and 3 under A and 2 under B, so three
    // files give two combined ones.
    ASSERT_EQ(combined->GetCount(), 2);
    Ref<ICombinedRoomFile> a;
    room->FindCombinedFile("A", a.OutParam());
    ASSERT_TRUE(a);
    Ref<IRoomFileList> aFiles;
    a->GetFileList(aFiles.OutParam());
    int count = 0;
    aFiles->GetCount(&count);
    EXPECT_EQ(count, 2);
    Ref<ICombinedRoomFile> lower;
    // Group ids are matched exactly, so "a" does not find "A".
    room->FindCombinedFile("a", lower.OutParam());
    EXPECT_FALSE(lower);
    room->FileListChanged(events.Get(), 0, false);
}

TEST_F(Records, CombinedRoomFilesAreMadeOnlyFromRoomFiles)
{
    Ref<CCombinedRoomFileFactory> factory(new CCombinedRoomFileFactory());
    Ref<CollectionFactory> collections;
    CollectionFactory::GetInstance(&collections);
    Ref<ICollection> files;
    collections->CreateCollection(files.OutParam());
    Ref<ICombinedRoomFile> out;
    // A combined file needs at least one file: an empty collection is refused with -7.
    EXPECT_EQ(factory->CreateCombinedRoomFile("g", files.Get(), out.OutParam()), -7);
    Ref<IRoomFile> file(new CRoomFile("f", "n", "g"));
    files->Add(file.Get());
    ASSERT_EQ(factory->CreateCombinedRoomFile("g", files.Get(), out.OutParam()), 0);
    Ref<ICombinedRoomFile> twin;
    factory->CreateCombinedRoomFile("g", files.Get(), twin.OutParam());
    bool equal = false;
    // Two objects made from the same group and files are equal, so it is the content that is
    // compared and not the pointer.
    out->IsEqual(twin.Get(), &equal);
    EXPECT_TRUE(equal);
    // The collection takes any object, so the factory checks what is in it. One string beside a
    // valid file fails the whole request with -1, and nothing is made from the file that would do.
    Ref<IString> text = MakeString("not a file");
    files->Add(text.Get());
    Ref<ICombinedRoomFile> refused;
    EXPECT_EQ(factory->CreateCombinedRoomFile("g", files.Get(), refused.OutParam()), -1);
    EXPECT_FALSE(refused);
}

TEST_F(Records, SlotSizesReadIntegersAndDecimalTextsOnly)
{
    // One value of fileSize and the size expected of it. Whole numbers and decimal texts count, a
    // leading sign included; 12.5, true and null give 0. 4294967301 is 2^32 + 5 and would shrink
    // to 5 in 32 bits, and 3000000000 is more than a signed 32-bit number can hold.
    struct Case {
        const char* value;
        int64_t expected;
    };
    // Files past 2 and 4 GiB keep their whole size.
    const Case cases[] = {{"1234", 1234},
                          {"\"1234\"", 1234},
                          {"\"+1234\"", 1234},
                          {"\"-5\"", -5},
                          {"4294967301", 4294967301LL},
                          {"3000000000", 3000000000LL},
                          {"\"2147483648\"", 2147483648LL},
                          {"\"5000000000\"", 5000000000LL},
                          {"12.5", 0},
                          {"true", 0},
                          {"null", 0}};
    for (const Case& c : cases) {
        // The path is Base64 without its closing padding, which the reader accepts: it comes out
        // as "c/d.png".
        const std::string text =
            std::string("[{\"slotId\":\"0_1\",\"filePath\":\"Yy9kLnBuZw\",\"fileSize\":") + c.value + "}]";
        Ref<ICoopEntitySlotList> slots(new CCoopEntitySlotList(Json(text.c_str())));
        Ref<ICoopEntitySlot> slot;
        slots->FindById("0_1", slot.OutParam());
        ASSERT_TRUE(slot) << c.value;
        EXPECT_EQ(slot->GetFileSize(), c.expected) << c.value;
        Ref<IString> path;
        slot->GetFilePath(path.OutParam());
        EXPECT_EQ(Text(path.Get()), "c/d.png");
    }
    // 9223372036854775808 is one more than the signed 64-bit maximum. The unquoted
    // 18446744073709551615 throws here too, whereas a room's creation time takes the same number
    // and gives -1.
    for (const char* bad : {"\"12a\"", "\" 12\"", "\"\"", "\"9223372036854775808\"", "18446744073709551615"}) {
        const std::string text = std::string("[{\"fileSize\":") + bad + "}]";
        // The constructor itself throws, so one bad size means that there is no list at all.
        EXPECT_THROW(CCoopEntitySlotList(Json(text.c_str())), PeerDataError) << bad;
    }
}

TEST_F(Records, UsersKeepTheirDefaultsForFieldsOfAnotherKind)
{
    // "true" in quotes is a text, not a boolean, so the user stays offline. Without a color the
    // default is white.
    CUser plain(Json(R"({"userId":"u","online":"true"})"));
    EXPECT_EQ(plain.GetColor(), (RGBColor{255, 255, 255}));
    EXPECT_FALSE(plain.IsOnline());
    EXPECT_FALSE(plain.HasName());
    // A color that is present but empty gives black, not the white of an absent one. The name is
    // decoded up to the stray "!": the four characters before it give the three letters "Ann", and
    // those after it add nothing.
    CUser black(Json(R"({"color":"","online":true,"name":"QW5u!YQ=="})"));
    EXPECT_EQ(black.GetColor(), (RGBColor{0, 0, 0}));
    EXPECT_TRUE(black.IsOnline());
    Ref<IString> name;
    black.GetName(name.OutParam());
    EXPECT_EQ(Text(name.Get()), "Ann");

    struct ColorCase {
        const char* text;
        RGBColor color;
    };
    // The leading "#" may be missing and the digits may be of either case. Anything that is not
    // six hexadecimal digits gives black as a whole: "zz0000" does not keep its readable part.
    const ColorCase colors[] = {{"#0a0B0c", {10, 11, 12}},
                                {"ff0010", {255, 0, 16}},
                                {"", {0, 0, 0}},
                                {"#12", {0, 0, 0}},
                                {"zz0000", {0, 0, 0}}};
    for (const ColorCase& c : colors)
        EXPECT_EQ(RGBColorFromText(c.text), c.color) << c.text;
    // Colors are written in lower case and without the "#", a form the reader above accepts.
    EXPECT_EQ(RGBColorToText({255, 0, 16}), "ff0010");
}

TEST_F(Records, UserListsChangeOnlyByMakingNewLists)
{
    Ref<IUserList> list(new CUserList(Json(R"([{"userId":"a"},{"userId":"b"}])")));
    Ref<IUser> a;
    list->FindById("a", a.OutParam());
    Ref<IUserList> twice, without, replaced;
    // Adding does not look for duplicates: the new list is a, b, a.
    list->WithUserAdded(a.Get(), twice.OutParam());
    // Removing takes out both entries of a, which leaves b alone. The lists it came from keep
    // their 2 and 3 entries.
    twice->WithUserRemoved(a.Get(), without.OutParam());
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(twice->GetCount(), 3);
    EXPECT_EQ(without->GetCount(), 1);
    Ref<IUser> other(new CUser(Json(R"({"userId":"a","name":"Qg=="})")));
    // The entry to replace is found by id, not by object: other is a new user with the id "a", and
    // it takes the place of the a at index 2.
    twice->WithUserReplaced(other.Get(), replaced.OutParam());
    Ref<IUser> last;
    replaced->GetAt(2, last.OutParam());
    EXPECT_EQ(last.Get(), other.Get());
    Ref<IUser> none;
    // An unknown id is no error: the result is 0 and the reference stays empty, so the reference
    // is what has to be tested.
    EXPECT_EQ(list->FindById("zz", none.OutParam()), 0);
    EXPECT_FALSE(none);

    Ref<IUserToRoomNotification> empty(new CUserToRoomNotification());
    // Notifications are equal when their senders have the same id: a and other are two objects
    // with different names, yet theirs match. Two without a sender are equal, one with and one
    // without are not.
    Ref<IUserToRoomNotification> fromA(new CUserToRoomNotification(a.Get()));
    Ref<IUserToRoomNotification> fromOtherA(new CUserToRoomNotification(other.Get()));
    bool equal = false;
    empty->IsEqual(Ref<IUserToRoomNotification>(new CUserToRoomNotification()).Get(), &equal);
    EXPECT_TRUE(equal);
    empty->IsEqual(fromA.Get(), &equal);
    EXPECT_FALSE(equal);
    fromA->IsEqual(fromOtherA.Get(), &equal);
    EXPECT_TRUE(equal);
    // A null output is refused with -7.
    EXPECT_EQ(fromA->IsEqual(empty.Get(), nullptr), -7);
}

// What a room record, its lists and its files give at their edges.
TEST_F(Records, RoomRecordsAtTheirEdges)
{
    Ref<CRoom> empty(new CRoom());
    // An object without any field is a valid room: texts are empty, times are 0 and the lists are
    // there but empty. The color defaults to black, where that of a user is white.
    ASSERT_EQ(empty->ReadFromJson(Json("{}"), nullptr), 0);
    Ref<IString> title;
    empty->GetTitle(title.OutParam());
    EXPECT_EQ(empty->Id(), "");
    EXPECT_EQ(Text(title.Get()), "");
    EXPECT_EQ(empty->GetCreationTime(), 0);
    EXPECT_EQ(empty->GetLastActivityTime(), 0);
    EXPECT_EQ(empty->GetColor(), (RGBColor{0, 0, 0}));
    Ref<IUserInRoomList> members;
    Ref<ICoopEntitySlotList> slots;
    Ref<IRoomFileList> files;
    empty->GetUsersInRoom(members.OutParam());
    empty->GetSlots(slots.OutParam());
    empty->GetFileList(files.OutParam());
    // -1 is no possible count, so the 0 below must have been written by GetCount.
    int count = -1;
    files->GetCount(&count);
    EXPECT_EQ(members->GetCount(), 0);
    EXPECT_EQ(slots->GetCount(), 0u);
    EXPECT_EQ(count, 0);
    Ref<IRoomFile> none;
    // A file list answers a bad index with -7, where the room list gives -1.
    EXPECT_EQ(files->GetAt(0, none.OutParam()), -7);

    // Members without the list of all users are left out; slots and files
    // are read all the same.
    Ref<CRoom> unknown(new CRoom());
    // The same kind of member, unknown and without an e-mail, fails a record read with a list of
    // users. With null in its place there is nothing to look members up in, so the read succeeds
    // without them.
    ASSERT_EQ(unknown->ReadFromJson(Json(R"({"users":[{"userId":"u"}],"slots":[{"slotId":"0"}],
        "files":[{"fileId":"f","fileName":"a","groupId":"g"}]})"),
                                    nullptr),
              0);
    unknown->GetUsersInRoom(members.OutParam());
    unknown->GetSlots(slots.OutParam());
    unknown->GetFileList(files.OutParam());
    files->GetCount(&count);
    EXPECT_EQ(members->GetCount(), 0);
    EXPECT_EQ(slots->GetCount(), 1u);
    EXPECT_EQ(count, 1);

    // Two rooms of one id: the first in list order is found; a copy without
    // an id that is not held is a sorted copy of all; past the end, -1.
    Ref<IRoomList> list(new CRoomList(Json(R"([{"roomId":"a","title":"MQ==","lastActivityTime":1},
        {"roomId":"a","title":"Mg==","lastActivityTime":2}])"),
                                      nullptr));
    Ref<IRoom> found;
    // The room with the activity time 2 sorts before the one with 1, so the search meets it first
    // and the title is "2", though it came second in the JSON.
    list->FindById("a", found.OutParam());
    found->GetTitle(title.OutParam());
    EXPECT_EQ(Text(title.Get()), "2");
    Ref<IRoomList> copy;
    list->WithRoomRemoved("zz", copy.OutParam());
    EXPECT_EQ(copy->GetCount(), 2);
    Ref<IRoom> past;
    EXPECT_EQ(list->GetAt(2, past.OutParam()), -1);

    // The same files in another order are another list: replaced, raised once.
    Ref<CRoom> room(new CRoom());
    Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    room->FileListChanged(events.Get(), 0, true);
    const char* ab = R"([{"fileId":"1","fileName":"a","groupId":"A"},{"fileId":"2","fileName":"b","groupId":"B"}])";
    const char* ba = R"([{"fileId":"2","fileName":"b","groupId":"B"},{"fileId":"1","fileName":"a","groupId":"A"}])";
    Ref<IRoomFileList> first(new CRoomFileList(Json(ab))), second(new CRoomFileList(Json(ba)));
    // The room starts with an empty file list, so this first list already counts as a change. The
    // reordered one is the second.
    room->SetFileList(first.Get());
    room->SetFileList(second.Get());
    EXPECT_EQ(events->Count("FileListChanged"), 2);
    Ref<IRoomFileList> held;
    room->GetFileList(held.OutParam());
    EXPECT_EQ(held.Get(), second.Get());
    room->FileListChanged(events.Get(), 0, false);

    // An equal notification keeps the held one; null clears it.
    Ref<IUser> sender(new CUser(Json(R"({"userId":"s"})")));
    Ref<IUserToRoomNotification> kept(new CUserToRoomNotification(sender.Get()));
    Ref<IUserToRoomNotification> same(
        new CUserToRoomNotification(Ref<IUser>(new CUser(Json(R"({"userId":"s"})"))).Get()));
    room->SetPendingNotification(kept.Get());
    // This notification is another object with another user object, but the sender's id is the
    // same, so the room keeps the one it had.
    room->SetPendingNotification(same.Get());
    Ref<IUserToRoomNotification> pending;
    room->GetPendingNotification(pending.OutParam());
    EXPECT_EQ(pending.Get(), kept.Get());
    room->SetPendingNotification(nullptr);
    room->GetPendingNotification(pending.OutParam());
    EXPECT_FALSE(pending);

    // Room files compare exactly; a reply without a group gives an empty one;
    // a publication with a null text keeps no text at all.
    Ref<IRoomFile> lower(new CRoomFile("f", "a.mp4", "g")), upper(new CRoomFile("F", "a.mp4", "g"));
    // Starts as true so that the false must come from the comparison. The two differ in the case
    // of their ids alone.
    bool equal = true;
    lower->IsEqual(upper.Get(), &equal);
    EXPECT_FALSE(equal);
    // The reply's file name is plain text and is taken as it stands, unlike room titles and user
    // names, which are decoded from Base64.
    Ref<CRoomFile> reply = CRoomFile::FromReply(R"({"fileId":"f","fileName":"n"})");
    Ref<IString> fileId, fileName, groupId;
    reply->GetFileId(fileId.OutParam());
    reply->GetFileName(fileName.OutParam());
    reply->GetGroupId(groupId.OutParam());
    EXPECT_EQ(Text(fileId.Get()) + "/" + Text(fileName.Get()) + "/" + Text(groupId.Get()), "f/n/");
    // One null argument empties all four texts, those given properly included. The getters still
    // return empty strings and not null, without which they could not be joined as below.
    Ref<CRoomDataResponse> publication(new CRoomDataResponse("r", "u", nullptr, "d"));
    EXPECT_EQ(std::string(publication->GetRoomId()) + publication->GetUserId() + publication->GetSlotId() +
                  publication->GetData(),
              "");
}

// Users and members at their edges.
TEST_F(Records, UserRecordsAtTheirEdges)
{
    Ref<IUser> all(new CUser(Json(R"({"userId":"a"})")));
    Ref<IUserList> users(new CUserList(std::vector<Ref<IUser>>{all}));
    Ref<CRoom> room(new CRoom());
    // "x" is not among the users, so a user is made from the e-mail. It has neither a name nor an
    // id, and both getters give empty texts.
    ASSERT_EQ(room->ReadFromJson(Json(R"({"users":[{"userId":"x","email":"eEB5"}]})"), users.Get()), 0);
    Ref<IUserInRoomList> members;
    room->GetUsersInRoom(members.OutParam());
    Ref<IUserInRoom> member;
    ASSERT_EQ(members->GetAt(0, member.OutParam()), 0);
    EXPECT_FALSE(member->GetUser()->HasName());
    Ref<IString> name, id;
    member->GetUser()->GetName(name.OutParam());
    member->GetUser()->GetId(id.OutParam());
    EXPECT_EQ(Text(name.Get()) + Text(id.Get()), "");
    // With its capital letter this is not the role's name, so the member has no role afterwards,
    // as before.
    member->SetRoleByName("Master");
    EXPECT_EQ(member->GetRole(), kRoleNone);
    EXPECT_STREQ(member->GetRoleName(), "");

    // A search that finds nothing returns 1 and does not write to the output, so callers must look
    // at the result before the pointer. The marker is a raw pointer because a Ref would try to
    // release it.
    IUserInRoom* untouched = reinterpret_cast<IUserInRoom*>(0x1);
    EXPECT_EQ(members->FindByUserId("nobody", &untouched), 1);
    EXPECT_EQ(untouched, reinterpret_cast<IUserInRoom*>(0x1));

    Ref<IUser> stranger(new CUser(Json(R"({"userId":"s"})")));
    Ref<IUserList> replaced;
    // No entry has the id "s", so the result is a list with the same user as before: a replacement
    // never adds.
    users->WithUserReplaced(stranger.Get(), replaced.OutParam());
    ASSERT_EQ(replaced->GetCount(), 1);
    Ref<IUser> kept;
    replaced->GetAt(0, kept.OutParam());
    EXPECT_EQ(kept.Get(), all.Get());
}

// The events of the cursor store inside one room: a slot that gains its
// first or loses its last cursor, in the order of the slot ids.
TEST_F(Records, CursorEventsWithinOneRoom)
{
    Ref<CMouseCursorManager> store(new CMouseCursorManager());
    Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    store->CursorsChangedInSlot(events.Get(), 0, true);
    // Returns the number of events so far, so the figures below are running totals and each step's
    // own share is the difference from the line before.
    auto update = [&](const char* user, const char* slot) {
        Ref<CMouseMove> move(new CMouseMove(1, 1, user, "R", slot));
        store->Update(move.Get());
        return events->Count("CursorsChangedInSlot");
    };
    EXPECT_EQ(update("u", "S"), 1);
    EXPECT_EQ(update("u", "T"), 3);  // S lost its only cursor, T gained one
    // The two events of one move come in the order of the slot ids, S before T, so the last one
    // names T.
    EXPECT_EQ(RoomOf(events->Last("CursorsChangedInSlot").Get()), "R/T");
    // S was left empty by u, so v is its first cursor again and raises one event.
    EXPECT_EQ(update("v", "S"), 4);
    EXPECT_EQ(update("u", "S"), 5);  // T emptied; S keeps v's cursor
    EXPECT_EQ(RoomOf(events->Last("CursorsChangedInSlot").Get()), "R/T");
    // An empty slot id means that the cursor is in no slot: u leaves S, and no gain is reported
    // for "".
    EXPECT_EQ(update("u", ""), 5);  // no slot: S still has v's cursor
    EXPECT_EQ(update("v", ""), 6);  // S emptied
    Ref<ICoopMouseList> none;
    store->GetCursorsInSlot("R", "S", none.OutParam());
    EXPECT_EQ(none->GetCount(), 0);
    // Two users share one slot, and the list gives a, whose move came first, before b.
    update("a", "Z");
    update("b", "Z");
    Ref<ICoopMouseList> two;
    store->GetCursorsInSlot("R", "Z", two.OutParam());
    ASSERT_EQ(two->GetCount(), 2);
    Ref<ICoopMouseMove> oldest;
    two->GetAt(0, oldest.OutParam());
    Ref<IString> user;
    oldest->GetUserId(user.OutParam());
    EXPECT_EQ(Text(user.Get()), "a");
    // The recorder is taken off before it and the store are released.
    store->CursorsChangedInSlot(events.Get(), 0, false);
}
