// Keeps the local cache of room files filled: files are fetched one at a
// time on the owner thread's event loop into a temporary name beside their
// place in the cache, checked against the size the server announced (and the
// size and checksum the room gave, when it gave them), and only then renamed
// into place, so that a file in the cache is always a whole one.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QNetworkReply>

#include <deque>
#include <optional>
#include <vector>

class QtDownload;

namespace coop {

struct DownloadJob {
    QString key;        // the room file's id: two jobs of one key are one file
    QString url;        // empty when the server gave no address for the file
    QString target;     // the file's place in the cache
    QString cacheRoot;  // the target must lie below it
    qint64 expectedSize = -1;
    QString expectedMd5;  // lower-case hexadecimal, or empty
};

// Results of a transfer beside QNetworkReply's own error codes (0 for a
// whole, checked file; 5 for a transfer cancelled by Stop).
enum DownloadResult {
    kDownloadTimedOut = -10,
    kDownloadNoUrl = -11,
    kDownloadOutsideCache = -12,
    kDownloadWrongSize = -13,
    kDownloadWrongChecksum = -14,
    kDownloadNotWritten = -15,
};

class CDownloadQueue : public QObject {
    Q_OBJECT
public:
    // A transfer that receives nothing for stallTimeoutMs is given up, so
    // that one silent server never holds up the rest of the queue.
    explicit CDownloadQueue(int stallTimeoutMs = 60000, QObject* parent = nullptr);
    ~CDownloadQueue() override;

    // Queues a file unless a job of the same key waits or is transferred.
    void Enqueue(const DownloadJob& job);
    // The queue becomes these jobs: those already waiting keep their places
    // ahead of the others, a job waiting for none of them goes, and the
    // job in transfer stands for one of them. A key given twice is queued
    // twice; the end of its transfer takes every job of that key off.
    void Replace(const std::vector<DownloadJob>& jobs);
    // Moves the queued jobs of these keys to the front, in this order.
    void PutFirst(const QStringList& keys);
    // Starts fetching the queue; also after Stop.
    void Start();
    // Cancels the transfer in flight (reported as 5) and halts; the queue is
    // kept for the next Start.
    void Stop();
    void Clear();

    int QueuedCount() const { return static_cast<int>(m_queue.size()); }
    bool IsTransferring() const { return m_current.has_value(); }
    bool IsRunning() const { return m_running; }

signals:
    void downloaded(const QString& key, int result);
    void progress(const QString& key, qint64 received, qint64 total);
    // The queue has run empty while the downloader runs.
    void idle();

private slots:
    void DownloadNextFile();
    void OnDownloadFinished(QNetworkReply::NetworkError error, bool written);
    void OnProgress(qint64 received, qint64 total);
    void OnStalled();

private:
    void RequestNext();
    void Finish(int result);
    int CheckAndMove();
    static QString TemporaryPath(const QString& target) { return target + ".download"; }

    int m_stallTimeoutMs;
    QPointer<QtDownload> m_transfer;
    QTimer m_stallTimer;
    std::deque<DownloadJob> m_queue;
    std::optional<DownloadJob> m_current;
    qint64 m_announcedSize = -1;
    bool m_running = false;
    bool m_stalled = false;
};

}  // namespace coop
