// The uploader against the socket.io test server: a master's data objects
// become groups of room files, progress follows each file, and Cancel or the
// loss of the master role ends the run before the next file.
#include "Uploader.h"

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
        m_master.reset(new sstest::Account(m_server.Endpoint(), "master@example.com"));
        m_client = m_master->client;
        m_events = m_master->events;
        if (!m_master->SignUpAndIn())
            return false;
        m_roomId = sstest::OpenSharedRoom(*m_master, nullptr);
        return !m_roomId.empty();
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
    sstest::Account other(m_server.Endpoint(), "other@example.com");
    ASSERT_TRUE(other.SignUpAndIn());
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(other.email).Get());
    ASSERT_EQ(m_client->InviteUsersByEmail(m_roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(other.events->WaitFor("RoomAdded"));
    CRecordingReporter demoted;
    demoted.onProgress = [&](int) {
        ASSERT_EQ(other.client->ChangeUserRole(m_roomId.c_str(), kRoleMaster), 0);
        ASSERT_TRUE(m_events->WaitFor("RoomUserRoleChanged"));
    };
    EXPECT_EQ(RunUploadJob(m_client.Get(), m_roomId, objects, &demoted, &result), kUploadStopped);
    EXPECT_EQ(UploadsSeenByServer(), 1);
    EXPECT_TRUE(result.empty());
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

    // A room this user is not in: the first file goes, then the run ends
    // and gives nothing out.
    CUploader stranger(m_client.Get(), "no-such-room");
    UploadedFiles none;
    EXPECT_EQ(stranger.Upload({{{File("c.bin", "C"), File("d.bin", "D")}, ""}}, &none), -1);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(UploadsSeenByServer(), 3);
}
