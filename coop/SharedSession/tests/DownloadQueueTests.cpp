// The downloader against the socket.io test server on loopback: whole files
// land in the cache under their names, anything short, wrong, missing,
// silent or outside the cache is reported and passed over, and a stop never
// keeps the queue from going on after the next start.
#include "DownloadQueue.h"

#include "CoopUtils.h"
#include "QtApplication.h"
#include "TestSupport.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <fstream>
#include <functional>
#include <map>

using namespace coop;
using qvl::Ref;
using sstest::RunUntil;

namespace {

// A file that can't be opened reads as empty, so a comparison with non-empty bytes also fails when
// the file is missing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test starts the server, uploads what it needs, queues jobs and then runs the event loop
// until m_results holds the outcomes it waits for.
class Downloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        sstest::EnsureApplication();
        m_logger = sltest::WireImports();
        // The cache lies one level below the scratch folder, so a path can leave the cache and
        // still end where a test can look for it.
        m_cache = QString::fromStdString(m_scratch.String()) + "/cache";
        // The map keeps the last result of each key, so its size counts the distinct keys that
        // have ended, not the signals raised.
        QObject::connect(&m_transfers, &CDownloadQueue::downloaded,
                         [this](const QString& key, int result) { m_results[key.toStdString()] = result; });
    }

    // Uploads bytes through the cooperative client; the address to fetch
    // them back from.
    QString Upload(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_scratch.String() + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before UploadFile reads them.
        std::ofstream(path, std::ios::binary) << bytes;
        Ref<ICooperativeClient> client = sltest::MakeClient(m_server.Endpoint());
        Ref<IHTTPResponse> reply;
        Ref<IRoomFile> file;
        Ref<qvl::IString> url;
        // The checks run left to right: the address is asked for only once the upload returned 0
        // and gave a file. A failure gives an empty string, which the callers assert against.
        if (client->UploadFile(path.c_str(), "group-1", name.c_str(), reply.OutParam(), file.OutParam()) != 0 ||
            !file || client->GetFileURL(file.Get(), url.OutParam()) != 0)
            return QString();
        return QString::fromStdString(sltest::Text(url.Get()));
    }

    QString Base() const { return QString::fromStdString("http://" + m_server.Endpoint()); }
    QString Target(const std::string& name) const
    {
        return RoomFileCachePath(m_cache, "anna@example.com", "group-1", name);
    }
    // The key is also the file name in the cache, so several jobs can share one address and still
    // have a target each. Without a size and a sum, the job is accepted whatever bytes arrive, as
    // "unchecked.bin" shows.
    DownloadJob Job(const std::string& key, const QString& url, qint64 size = -1, const QString& md5 = QString())
    {
        return DownloadJob{QString::fromStdString(key), url, Target(key), m_cache, size, md5};
    }
    // Looks up with count because operator[] would insert a 0 for an absent key, which reads as a
    // success and makes the map larger.
    bool Ended(const std::string& key) const { return m_results.count(key) != 0; }

    Ref<sltest::CRecordingLogger> m_logger;
    sltest::NodeServer m_server;
    qvltest::ScratchFolder m_scratch;
    QString m_cache;
    CDownloadQueue m_transfers{2000};
    std::map<std::string, int> m_results;
};

}  // namespace

TEST_F(Downloads, OnlyWholeCheckedFilesReachTheCacheAndEveryBadOneIsPassedOver)
{
    SLTEST_START_SERVER(m_server, "normal");
    std::string bytes;
    // The factor is odd, so every run of 256 bytes holds each byte value once (0, 239, 222, ...),
    // zeros and line ends included. The largest product, 199999 * 7919 = 1583792081, still fits a
    // 32-bit int.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>((i * 7919) & 0xFF));
    const QString url = Upload("scan.bin", bytes);
    ASSERT_FALSE(url.isEmpty());
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex());
    const qint64 size = static_cast<qint64>(bytes.size());

    // Six failing rows come before the two good ones, so the good files also show that the queue
    // goes on after failures. In "wrong-sum.bin" the size is right, which leaves only the sum to
    // refuse it.
    const struct {
        const char* key;
        QString url;
        qint64 size;
        QString md5;
        int result;
    } cases[] = {
        {"missing.bin", Base() + "/files/nothing/missing.bin", -1, {}, QNetworkReply::ContentNotFoundError},
        {"no-address.bin", QString(), -1, {}, kDownloadNoUrl},
        {"silent.bin", Base() + "/test/stall/silent.bin", -1, {}, kDownloadTimedOut},
        {"short.bin", Base() + "/test/short/short.bin", -1, {}, -1},  // any failure
        {"wrong-size.bin", url, size + 1, {}, kDownloadWrongSize},
        {"wrong-sum.bin", url, size, QString(32, '0'), kDownloadWrongChecksum},
        {"whole.bin", url, size, md5, 0},
        {"unchecked.bin", url, -1, {}, 0},
    };
    for (const auto& c : cases)
        m_transfers.Enqueue(Job(c.key, c.url, c.size, c.md5));
    // A job of a key that waits already is the same file.
    m_transfers.Enqueue(Job("whole.bin", url, size, md5));
    // Nine calls leave eight entries, counted before Start so that no transfer has taken one off
    // yet.
    EXPECT_EQ(m_transfers.QueuedCount(), 8);
    m_transfers.Start();
    ASSERT_TRUE(RunUntil([&] { return m_results.size() == 8; }));

    for (const auto& c : cases) {
        ASSERT_TRUE(Ended(c.key)) << c.key;
        if (c.result == -1)
            EXPECT_NE(m_results[c.key], 0) << c.key;
        else
            EXPECT_EQ(m_results[c.key], c.result) << c.key;
        if (c.result == 0)
            EXPECT_EQ(ReadAll(Target(c.key)), QByteArray::fromStdString(bytes)) << c.key;
        else
            EXPECT_FALSE(QFile::exists(Target(c.key))) << c.key;
        // The partial file beside the target must be gone after a success as well as after a
        // failure.
        EXPECT_FALSE(QFile::exists(Target(c.key) + ".download")) << c.key;
    }
    EXPECT_FALSE(m_transfers.IsTransferring());
    EXPECT_EQ(m_transfers.QueuedCount(), 0);
}

TEST_F(Downloads, AFileThatTwoRoomsListIsQueuedForEachAndFetchedOnce)
{
    SLTEST_START_SERVER(m_server, "normal");
    const QString url = Upload("shared.bin", "shared bytes");
    ASSERT_FALSE(url.isEmpty());
    // The context object ends the connection when the test body returns; the queue belongs to the
    // fixture and outlives the counter that the lambda refers to.
    QObject counting;
    int ended = 0;
    QObject::connect(&m_transfers, &CDownloadQueue::downloaded, &counting, [&ended](const QString&, int) { ++ended; });
    // Unlike Enqueue, Replace keeps a repeated key: two keys make three entries here.
    m_transfers.Replace({Job("shared.bin", url), Job("other.bin", url), Job("shared.bin", url)});
    EXPECT_EQ(m_transfers.QueuedCount(), 3);
    // Listed again while they wait, the files keep their places and no more.
    m_transfers.Replace({Job("other.bin", url), Job("shared.bin", url), Job("shared.bin", url)});
    EXPECT_EQ(m_transfers.QueuedCount(), 3);
    m_transfers.Start();
    ASSERT_TRUE(RunUntil([&] { return m_results.size() == 2 && !m_transfers.IsTransferring(); }));
    // The one transfer of the shared file took both its entries off.
    EXPECT_EQ(m_transfers.QueuedCount(), 0);
    // Counts signals, since a second one for "shared.bin" would only overwrite its entry in
    // m_results.
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(m_results["shared.bin"], 0);
    EXPECT_EQ(ReadAll(Target("shared.bin")), QByteArray("shared bytes"));
}

TEST_F(Downloads, AFileWhosePlaceLiesOutsideTheCacheIsNeverFetched)
{
    SLTEST_START_SERVER(m_server, "normal");
    const QString url = Upload("a.bin", "abc");
    ASSERT_FALSE(url.isEmpty());
    const QString outside = QString::fromStdString(m_scratch.String()) + "/outside.bin";
    m_transfers.Enqueue(DownloadJob{"outside", url, outside, m_cache, -1, {}});
    // This path begins with the cache folder's own text, but the first ".." leads back to the
    // cache and the second to the scratch folder, so it names dotted.bin beside the cache.
    // Comparing the unresolved text would not notice.
    m_transfers.Enqueue(DownloadJob{"dotted", url, m_cache + "/coop/../../dotted.bin", m_cache, -1, {}});
    m_transfers.Enqueue(Job("inside.bin", url));
    m_transfers.Start();
    ASSERT_TRUE(RunUntil([&] { return m_results.size() == 3; }));
    EXPECT_EQ(m_results["outside"], kDownloadOutsideCache);
    EXPECT_EQ(m_results["dotted"], kDownloadOutsideCache);
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_scratch.String()) + "/dotted.bin"));
    EXPECT_EQ(m_results["inside.bin"], 0);
    EXPECT_EQ(ReadAll(Target("inside.bin")), "abc");
}

TEST_F(Downloads, AStopCancelsTheTransferAndTheNextStartGoesOnWithTheQueue)
{
    SLTEST_START_SERVER(m_server, "normal");
    const QString url = Upload("b.bin", "after the stop");
    ASSERT_FALSE(url.isEmpty());
    // The silent job goes first, so the stop meets a transfer that is still open while "next.bin"
    // waits behind it.
    m_transfers.Enqueue(Job("silent.bin", Base() + "/test/stall/silent.bin"));
    m_transfers.Enqueue(Job("next.bin", url));
    m_transfers.Start();
    ASSERT_TRUE(RunUntil([&] { return m_transfers.IsTransferring(); }));
    m_transfers.Stop();
    // No events are processed between Stop and this check, so the cancelled result has to be
    // signalled from within Stop itself.
    ASSERT_TRUE(Ended("silent.bin"));
    EXPECT_EQ(m_results["silent.bin"], QNetworkReply::OperationCanceledError);
    EXPECT_FALSE(m_transfers.IsTransferring());
    EXPECT_FALSE(m_transfers.IsRunning());
    // The cancelled job is not put back; of the two, only "next.bin" still waits.
    EXPECT_EQ(m_transfers.QueuedCount(), 1);
    EXPECT_FALSE(QFile::exists(Target("silent.bin") + ".download"));

    // Stopped, it starts nothing by itself.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Ended("next.bin"));
    bool idle = false;
    // Connected after the stop, so only the run that follows can set the flag.
    QObject::connect(&m_transfers, &CDownloadQueue::idle, [&] { idle = true; });
    m_transfers.Start();
    ASSERT_TRUE(RunUntil([&] { return idle; }));
    EXPECT_EQ(m_results["next.bin"], 0);
    EXPECT_EQ(ReadAll(Target("next.bin")), "after the stop");
}
