// The uploader against the socket.io test server: a master's data objects
// become groups of room files, progress follows each file, and Cancel or the
// loss of the master role ends the run before the next file.
#include "Uploader.h"

#include "CoopShared.h"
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

class CRecordingReporter : public IProgressReporter {
public:
    void SetText(const QString& text) override { this->text = text; }
    void SetMaximumProgress(int maximum) override { this->maximum = maximum; }
    void SetProgress(int value) override
    {
        steps.push_back(value);
        if (onProgress)
            onProgress(value);
    }
    bool IsCancelled() override { return cancelled; }
    int GetProgress() override { return steps.empty() ? 0 : steps.back(); }

    QString text;
    int maximum = -1;
    std::vector<int> steps;
    bool cancelled = false;
    std::function<void(int)> onProgress;
};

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
        m_client = sltest::MakeClient(m_server.Endpoint());
        m_events = Ref<sltest::CEventRecorder>(new sltest::CEventRecorder());
        m_events->Watch(m_client.Get());
        const RGBColor color{1, 2, 3};
        if (m_client->SignUp("master@example.com", "pw", "Master", &color) != 0 ||
            !m_events->WaitFor("ThisUserSignedUp") || m_client->SignIn("master@example.com", "pw") != 0 ||
            !m_events->WaitFor("ThisUserSignedIn") || m_client->CreateRoom("Stone", 1, &color) != 0 ||
            !m_events->WaitFor("RoomAdded"))
            return false;
        Ref<IRoomList> rooms;
        Ref<IRoom> room;
        m_client->GetRoomList(rooms.OutParam());
        if (!rooms || rooms->GetAt(0, room.OutParam()) < 0)
            return false;
        Ref<qvl::IString> id;
        room->GetId(id.OutParam());
        m_roomId = sltest::Text(id.Get());
        return true;
    }
    void TearDown() override
    {
        if (m_client)
            m_events->Unwatch(m_client.Get());
    }

    std::string File(const std::string& name, const std::string& content)
    {
        const std::string path = m_scratch.String() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    int UploadsSeenByServer()
    {
        const std::string body = sltest::HttpGet("http://" + m_server.Endpoint() + "/test/uploads");
        const size_t colon = body.find(':');
        return colon == std::string::npos ? -1 : std::atoi(body.c_str() + colon + 1);
    }
    static std::string Texts(IRoomFile* file)
    {
        Ref<qvl::IString> name, group;
        file->GetFileName(name.OutParam());
        file->GetGroupId(group.OutParam());
        return sltest::Text(name.Get()) + "@" + sltest::Text(group.Get());
    }
    static std::string Group(IRoomFile* file) { return Texts(file).substr(Texts(file).find('@') + 1); }

    Ref<sltest::CRecordingLogger> m_logger;
    sltest::NodeServer m_server;
    qvltest::ScratchFolder m_scratch;
    Ref<ICooperativeClient> m_client;
    Ref<sltest::CEventRecorder> m_events;
    std::string m_roomId;
};

}  // namespace

TEST_F(Uploads, EachObjectBecomesOneGroupOfRoomFilesWithProgressPerFile)
{
    SLTEST_START_SERVER(m_server, "normal");
    ASSERT_TRUE(MasterWithRoom());
    const std::vector<UploadObject> objects = {
        {{File("left.jpg", "L"), File("right.jpg", "RR")}, ""},
        {{}, ""},
        {{File("scan.bin", "S")}, "link.qvlfilelinkdata"},
    };
    CRecordingReporter reporter;
    UploadedFiles result;
    ASSERT_EQ(RunUploadJob(m_client.Get(), m_roomId, objects, &reporter, &result), 0);
    EXPECT_EQ(reporter.text, "Uploading files...");
    EXPECT_EQ(reporter.maximum, 3);
    EXPECT_EQ(reporter.steps, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(result.size(), 3u);
    ASSERT_EQ(result[0].size(), 2u);
    EXPECT_EQ(Texts(result[0][0].Get()).substr(0, 9), "left.jpg@");
    EXPECT_EQ(Texts(result[0][1].Get()).substr(0, 10), "right.jpg@");
    EXPECT_FALSE(Group(result[0][0].Get()).empty());
    EXPECT_EQ(Group(result[0][1].Get()), Group(result[0][0].Get()));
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
    cancelled.cancelled = true;
    UploadedFiles result;
    EXPECT_EQ(RunUploadJob(m_client.Get(), m_roomId, objects, &cancelled, &result), kUploadStopped);
    EXPECT_EQ(UploadsSeenByServer(), 0);
    EXPECT_TRUE(result.empty());

    // After the first file another member takes over as master.
    Ref<ICooperativeClient> other = sltest::MakeClient(m_server.Endpoint());
    Ref<sltest::CEventRecorder> otherEvents(new sltest::CEventRecorder());
    otherEvents->Watch(other.Get());
    const RGBColor color{4, 5, 6};
    ASSERT_EQ(other->SignUp("other@example.com", "pw", "Other", &color), 0);
    ASSERT_TRUE(otherEvents->WaitFor("ThisUserSignedUp"));
    ASSERT_EQ(other->SignIn("other@example.com", "pw"), 0);
    ASSERT_TRUE(otherEvents->WaitFor("ThisUserSignedIn"));
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString("other@example.com").Get());
    ASSERT_EQ(m_client->InviteUsersByEmail(m_roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(otherEvents->WaitFor("RoomAdded"));
    CRecordingReporter demoted;
    demoted.onProgress = [&](int) {
        ASSERT_EQ(other->ChangeUserRole(m_roomId.c_str(), kRoleMaster), 0);
        ASSERT_TRUE(m_events->WaitFor("RoomUserRoleChanged"));
    };
    EXPECT_EQ(RunUploadJob(m_client.Get(), m_roomId, objects, &demoted, &result), kUploadStopped);
    EXPECT_EQ(UploadsSeenByServer(), 1);
    EXPECT_TRUE(result.empty());
    otherEvents->Unwatch(other.Get());
}

TEST_F(Uploads, TheUploaderHandsOutOnlyTheResultOfAWholeRunOnItsWorker)
{
    SLTEST_START_SERVER(m_server, "normal");
    ASSERT_TRUE(MasterWithRoom());
    CUploader uploader(m_client.Get(), m_roomId);
    UploadedFiles result;
    ASSERT_EQ(uploader.Upload({{{File("a.bin", "A")}, ""}, {{File("b.bin", "B")}, ""}}, &result), 0);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].size(), 1u);
    EXPECT_EQ(result[1].size(), 1u);
    EXPECT_EQ(UploadsSeenByServer(), 2);

    // A room where this user is no master gives nothing out.
    CUploader stranger(m_client.Get(), "no-such-room");
    UploadedFiles none;
    EXPECT_EQ(stranger.Upload({{{File("c.bin", "C")}, ""}}, &none), kUploadStopped);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(UploadsSeenByServer(), 2);
}
