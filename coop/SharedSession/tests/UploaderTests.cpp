// The uploader against the socket.io test server: a master's data objects
// become groups of room files, progress follows each file, and Cancel or the
// loss of the master role ends the run before the next file.
#include "Uploader.h"

#include "CoopUtils.h"
#include "LoadedItem.h"

#include "Accounts.h"
#include "QtApplication.h"
#include "TestSupport.h"

#include <qvl/utils/BackgroundWorker.h>

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <QThread>

#include <fstream>
#include <functional>

using namespace coop;
using qvl::Ref;

namespace {

// Plays the part of the progress display and keeps what a run tells it: the last text and maximum,
// and each progress value in order. A run calls SetProgress synchronously, so a test can use
// onProgress to change the room while the run is held between two files.
class CRecordingReporter : public IProgressReporter {
public:
    void SetText(const QString& text) override { this->text = text; }
    void SetMaximumProgress(int maximum) override { this->maximum = maximum; }
    void SetProgress(int value) override
    {
        // Stored before the hook runs, so GetProgress already gives the new value inside it.
        steps.push_back(value);
        if (onProgress)
            onProgress(value);
    }
    bool IsCancelled() override { return cancelled; }
    int GetProgress() override { return steps.empty() ? 0 : steps.back(); }

    QString text;
    // -1 tells a maximum that was never set from a run of 0 files.
    int maximum = -1;
    std::vector<int> steps;
    bool cancelled = false;
    std::function<void(int)> onProgress;
};

// Gives each test its own server, scratch folder and master account. SetUp does not start the
// server: a test starts it first and then calls MasterWithRoom, which needs its endpoint.
class Uploads : public ::testing::Test {
protected:
    void SetUp() override
    {
        sstest::EnsureApplication();
        m_logger = sltest::WireImports();
    }

    // Signs a master in and gives it a room of its own.
    bool MasterWithRoom()
    {
        m_master.reset(new sstest::Account(m_server.Endpoint(), "master@example.com"));
        m_client = m_master->client;
        m_events = m_master->events;
        if (!m_master->SignUpAndIn())
            return false;
        // No guest is passed, so a test that needs a second member invites one itself.
        m_roomId = sstest::OpenSharedRoom(*m_master, nullptr);
        return !m_roomId.empty();
    }

    // Writes a scratch file and returns its path. The stream is a temporary that closes at the end
    // of its statement, so the content is on disk before the path is used. A name used twice
    // overwrites the earlier file.
    std::string File(const std::string& name, const std::string& content)
    {
        const std::string path = m_scratch.String() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Reads the number after the first colon of the server's reply, so a body such as {"n":3}
    // gives 3; -1 when there is no colon. The count runs on through the whole test, so later
    // expectations add to earlier ones.
    int UploadsSeenByServer()
    {
        const std::string body = sltest::HttpGet("http://" + m_server.Endpoint() + "/test/uploads");
        const size_t colon = body.find(':');
        return colon == std::string::npos ? -1 : std::atoi(body.c_str() + colon + 1);
    }
    // Joins file name and group id as "name@group". The group id is not known beforehand, so the
    // tests compare only the part up to and including the "@".
    static std::string Texts(IRoomFile* file)
    {
        Ref<qvl::IString> name, group;
        file->GetFileName(name.OutParam());
        file->GetGroupId(group.OutParam());
        return sltest::Text(name.Get()) + "@" + sltest::Text(group.Get());
    }
    // Cuts at the first "@", so it holds only for file names without one. A file without a group
    // id gives "".
    static std::string Group(IRoomFile* file) { return Texts(file).substr(Texts(file).find('@') + 1); }

    Ref<sltest::CRecordingLogger> m_logger;
    // Declared before the account and client, and so destroyed after them.
    sltest::NodeServer m_server;
    qvltest::ScratchFolder m_scratch;
    std::unique_ptr<sstest::Account> m_master;
    Ref<ICooperativeClient> m_client;
    Ref<sltest::CEventRecorder> m_events;
    std::string m_roomId;
};

}  // namespace

TEST_F(Uploads, EachObjectBecomesOneGroupOfRoomFilesWithProgressPerFile)
{
    SLTEST_START_SERVER(m_server, "normal");
    ASSERT_TRUE(MasterWithRoom());
    // Two files, then no files, then one file with a name given: scan.bin must arrive under that
    // name and not its own.
    const std::vector<UploadObject> objects = {
        {{File("left.jpg", "L"), File("right.jpg", "RR")}, ""},
        {{}, ""},
        {{File("scan.bin", "S")}, "link.qvlfilelinkdata"},
    };
    CRecordingReporter reporter;
    UploadedFiles result;
    ASSERT_EQ(RunUploadJob(m_client.Get(), m_roomId, objects, &reporter, &result), 0);
    EXPECT_EQ(reporter.text, "Uploading files...");
    // The maximum counts files, not objects: 2 + 0 + 1 = 3.
    EXPECT_EQ(reporter.maximum, 3);
    EXPECT_EQ(reporter.steps, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(result.size(), 3u);
    ASSERT_EQ(result[0].size(), 2u);
    EXPECT_EQ(Texts(result[0][0].Get()).substr(0, 9), "left.jpg@");
    EXPECT_EQ(Texts(result[0][1].Get()).substr(0, 10), "right.jpg@");
    EXPECT_FALSE(Group(result[0][0].Get()).empty());
    EXPECT_EQ(Group(result[0][1].Get()), Group(result[0][0].Get()));
    // An object without files keeps its place, so results still match objects by index.
    EXPECT_TRUE(result[1].empty());
    ASSERT_EQ(result[2].size(), 1u);
    EXPECT_EQ(Texts(result[2][0].Get()).substr(0, 21), "link.qvlfilelinkdata@");
    EXPECT_NE(Group(result[2][0].Get()), Group(result[0][0].Get()));
}

TEST_F(Uploads, CancelOrALostMasterRoleEndsTheRunBeforeTheNextFile)
{
    SLTEST_START_SERVER(m_server, "normal");
    ASSERT_TRUE(MasterWithRoom());
    const std::vector<UploadObject> objects = {{{File("a.bin", "A"), File("b.bin", "B")}, ""}};

    CRecordingReporter cancelled;
    // Set before the run starts, so not even the first file may go.
    cancelled.cancelled = true;
    UploadedFiles result;
    EXPECT_EQ(RunUploadJob(m_client.Get(), m_roomId, objects, &cancelled, &result), kUploadStopped);
    EXPECT_EQ(UploadsSeenByServer(), 0);
    EXPECT_TRUE(result.empty());

    // After the first file another member, inside the room, takes over as
    // master.
    sstest::Account other(m_server.Endpoint(), "other@example.com");
    ASSERT_TRUE(other.SignUpAndIn());
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(other.email).Get());
    ASSERT_EQ(m_client->InviteUsersByEmail(m_roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(other.events->WaitFor("RoomAdded"));
    ASSERT_EQ(other.client->EnterRoom(m_roomId.c_str()), 0);
    // The new member must be inside the room before the run starts, since the hook below makes it
    // master in the middle of the run.
    ASSERT_TRUE(other.events->WaitFor("RoomUserPresenceChanged"));
    CRecordingReporter demoted;
    demoted.onProgress = [&](int) {
        ASSERT_EQ(other.client->ChangeUserRole(m_roomId.c_str(), kRoleMaster), 0);
        // Holds the run until the uploading client itself has heard of the role change. Without
        // this wait the run could still take itself for master and send b.bin.
        ASSERT_TRUE(m_events->WaitFor("RoomUserRoleChanged"));
    };
    EXPECT_EQ(RunUploadJob(m_client.Get(), m_roomId, objects, &demoted, &result), kUploadStopped);
    // The cancelled run sent nothing, so this one is a.bin. It stays on the server, yet the
    // stopped run hands out no result for it.
    EXPECT_EQ(UploadsSeenByServer(), 1);
    EXPECT_TRUE(result.empty());
}

// A data object of these files, as the loaders make it.
Ref<qvl::IObject> Item(std::vector<std::string> paths)
{
    // The returned reference keeps the item alive after the local one is gone.
    Ref<sstest::CLoadedItem> item(new sstest::CLoadedItem(std::move(paths)));
    return qvl::QueryRef<qvl::IObject>(static_cast<vk::IFileData1*>(item.Get()));
}

TEST_F(Uploads, TheUploaderObjectHandsOutOnlyTheResultOfAWholeRunOnItsWorker)
{
    SLTEST_START_SERVER(m_server, "normal");
    ASSERT_TRUE(MasterWithRoom());
    Ref<IRoom> room = FindRoomById(m_client.Get(), m_roomId);
    ASSERT_TRUE(room);
    Ref<CUploader> made(new CUploader(m_client.Get(), room.Get()));
    Ref<IUploaderToCooperativeServer> uploader = qvl::QueryRef<IUploaderToCooperativeServer>(made.Get());
    ASSERT_TRUE(uploader);
    // A stop asked for while nothing runs succeeds and does not carry over: the Upload below still
    // completes.
    EXPECT_EQ(uploader->RequestStop(), 0);

    // Two objects: one collection of room files each, in input order.
    Ref<qvl::ICollection> objects = MakeCollection();
    objects->Add(Item({File("a.bin", "A")}).Get());
    objects->Add(Item({File("b.bin", "B"), File("c.bin", "C")}).Get());
    Ref<qvl::ICollection> result;
    ASSERT_EQ(uploader->Upload(objects.Get(), result.OutParam()), 0);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetCount(), 2);
    Ref<qvl::ICollection> first = result->GetItemRef<qvl::ICollection>(0);
    Ref<qvl::ICollection> second = result->GetItemRef<qvl::ICollection>(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetCount(), 1);
    ASSERT_EQ(second->GetCount(), 2);
    EXPECT_EQ(Group(second->GetItemRef<IRoomFile>(1).Get()), Group(second->GetItemRef<IRoomFile>(0).Get()));
    EXPECT_EQ(UploadsSeenByServer(), 3);

    // One object: its own collection of room files.
    Ref<qvl::IObject> single = Item({File("d.bin", "D")});
    Ref<qvl::ICollection> files;
    // Gives the room files directly, not a collection of collections as Upload does.
    ASSERT_EQ(uploader->UploadObject(single.Get(), files.OutParam()), 0);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->GetCount(), 1);
    EXPECT_EQ(Texts(files->GetItemRef<IRoomFile>(0).Get()).substr(0, 6), "d.bin@");
    EXPECT_EQ(UploadsSeenByServer(), 4);

    // Null arguments and objects that are no file data send nothing.
    Ref<qvl::ICollection> none;
    Ref<qvl::ICollection> notFiles = MakeCollection();
    notFiles->Add(MakeString("no file").Get());
    Ref<qvl::ICollection> nameless = MakeCollection();
    nameless->Add(static_cast<vk::IFileData1*>(Ref<sstest::CLoadedItem>(new sstest::CLoadedItem({})).Get()));
    const struct {
        const char* what;
        std::function<int()> call;
        // -7 answers a null argument, -1 an object that yields no file to send.
        int result;
    } refused[] = {
        {"null objects", [&] { return uploader->Upload(nullptr, none.OutParam()); }, -7},
        {"null out", [&] { return uploader->Upload(objects.Get(), nullptr); }, -7},
        {"null object", [&] { return uploader->UploadObject(nullptr, none.OutParam()); }, -7},
        {"no file data", [&] { return uploader->Upload(notFiles.Get(), none.OutParam()); }, -1},
        {"file data without a file name", [&] { return uploader->Upload(nameless.Get(), none.OutParam()); }, -1},
    };
    for (const auto& c : refused) {
        // Captured anew for each case, so the text checked below comes from that call alone.
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.call(), c.result) << c.what;
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(none) << c.what;
        if (c.result == -1) {  // the missing path list, then the run that it fails
            // Position 0 means that the missing path list is reported before anything else.
            EXPECT_EQ(printed.find("QVL_RETURN_FAIL_IF_NULL: [Src/Uploader:"), 0u) << printed;
        }
    }
    EXPECT_EQ(UploadsSeenByServer(), 4);

    // Another user, who is not in the room: the first file goes, then the
    // run ends and gives nothing out.
    sstest::Account other(m_server.Endpoint(), "other@example.com");
    ASSERT_TRUE(other.SignUpAndIn());
    // The room object comes from the master's client, but the uploads go through the other user's.
    // Only e.bin reaches the server, taking the count from 4 to 5; f.bin is not sent.
    Ref<CUploader> stranger(new CUploader(other.client.Get(), room.Get()));
    Ref<qvl::IObject> two = Item({File("e.bin", "E"), File("f.bin", "F")});
    EXPECT_EQ(stranger->UploadObject(two.Get(), none.OutParam()), -1);
    EXPECT_FALSE(none);
    EXPECT_EQ(UploadsSeenByServer(), 5);
}
