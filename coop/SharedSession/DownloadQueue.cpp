/*
 * Fetches queued files one after another and reports how each ended through the downloaded signal.
 * RequestNext posts DownloadNextFile, which moves the front job into m_current and starts a new
 * QtDownload; its finished signal leads through CheckAndMove to Finish, which clears m_current and
 * asks for the next job. m_current marks the queue as busy, so a job put there must end in Finish
 * or the queue stands still. The members have no lock, so calls belong on the owner thread.
 */
#include "DownloadQueue.h"

#include "CoopUtils.h"
#include "SharedSession.h"

#include <qvl/helpers/Logger.h>

#include <qvl/utils/QtDownload.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace coop {

CDownloadQueue::CDownloadQueue(int stallTimeoutMs, QObject* parent) : QObject(parent), m_stallTimeoutMs(stallTimeoutMs)
{
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &CDownloadQueue::OnStalled);
}

CDownloadQueue::~CDownloadQueue()
{
    // Disconnected before the abort, so that no finished signal enters the half-destroyed queue.
    if (m_transfer) {
        m_transfer->disconnect(this);
        m_transfer->Abort();
        delete m_transfer;
    }
}

void CDownloadQueue::Enqueue(const DownloadJob& job)
{
    // The job in transfer has already left m_queue, so it is compared separately.
    if (m_current && m_current->key == job.key)
        return;
    for (const DownloadJob& queued : m_queue)
        if (queued.key == job.key)
            return;
    m_queue.push_back(job);
    RequestNext();
}

void CDownloadQueue::Replace(const std::vector<DownloadJob>& jobs)
{
    std::deque<DownloadJob> queue;
    std::vector<const DownloadJob*> rest;
    for (const DownloadJob& job : jobs)
        rest.push_back(&job);
    // Removes one entry per call, so that repeated keys are matched one for one: with A, B waiting
    // and B, A, A, C given, A and B keep their places and the queue becomes A, B, A, C.
    auto take = [&rest](const QString& key) {
        for (auto it = rest.begin(); it != rest.end(); ++it)
            if ((*it)->key == key) {
                rest.erase(it);
                return true;
            }
        return false;
    };
    // The job in transfer stands for one of the files still missing.
    if (m_current)
        take(m_current->key);
    for (const DownloadJob& waiting : m_queue)
        if (take(waiting.key))
            queue.push_back(waiting);
    // A file that several rooms list is queued for each of them; its one
    // transfer ends them all.
    for (const DownloadJob* job : rest)
        queue.push_back(*job);
    m_queue = std::move(queue);
    RequestNext();
}

void CDownloadQueue::PutFirst(const QStringList& keys)
{
    std::deque<DownloadJob> front;
    // With a, b, c, d queued and the keys c, a the result is c, a, b, d. Keys that are not queued
    // are ignored, and the inner loop must end after the erase because its iterator is no longer
    // valid.
    for (const QString& key : keys)
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
            if (it->key == key) {
                front.push_back(*it);
                m_queue.erase(it);
                break;
            }
    m_queue.insert(m_queue.begin(), front.begin(), front.end());
    RequestNext();
}

void CDownloadQueue::Start()
{
    m_running = true;
    RequestNext();
}

void CDownloadQueue::Stop()
{
    // Set before Finish, whose RequestNext then posts nothing. The cancelled file is not put back
    // into the queue.
    m_running = false;
    if (!m_current)
        return;
    // The transfer object goes with its request, so that a late answer to it
    // can never be taken for the answer of a later file.
    if (m_transfer) {
        m_transfer->disconnect(this);
        m_transfer->Abort();
        m_transfer->deleteLater();
    }
    QFile::remove(TemporaryPath(m_current->target));
    Finish(QNetworkReply::OperationCanceledError);
}

void CDownloadQueue::Clear() { m_queue.clear(); }

void CDownloadQueue::RequestNext()
{
    // Posted rather than called, so that Finish returns before the next transfer starts. Several
    // calls may be pending at once; DownloadNextFile drops the surplus by its tests of m_running
    // and m_current.
    if (m_running && !m_current)
        QMetaObject::invokeMethod(this, &CDownloadQueue::DownloadNextFile, Qt::QueuedConnection);
}

void CDownloadQueue::DownloadNextFile()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::DownloadNextFile", "CDownloader::DownloadNextFile");
    if (!m_running)
        return;
    if (m_queue.empty()) {
        LogSessionLine(qvl::LOG_DEBUG, "CDownloader::DownloadNextFile", "Nothing more to download");
        if (!m_current)
            emit idle();
        return;
    }
    if (m_current) {
        LogSessionLine(qvl::LOG_DEBUG, "CDownloader::DownloadNextFile", "downloading file is not null -> return");
        return;
    }
    m_current = m_queue.front();
    m_queue.pop_front();
    if (m_current->url.isEmpty()) {
        // A file without an address is reported and passed over; the queue
        // goes on with the next file.
        Finish(kDownloadNoUrl);
        return;
    }
    if (!IsPathBelow(m_current->cacheRoot, m_current->target)) {
        Finish(kDownloadOutsideCache);
        return;
    }
    // Both values belong to one transfer; one left over from the previous file would falsify the
    // checks of this one.
    m_announcedSize = -1;
    m_stalled = false;
    m_transfer = new QtDownload();
    m_transfer->setParent(this);
    connect(m_transfer, &QtDownload::finished, this, &CDownloadQueue::OnDownloadFinished);
    connect(m_transfer, &QtDownload::progress, this, &CDownloadQueue::OnProgress);
    QFile::remove(TemporaryPath(m_current->target));
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::DownloadNextFile",
                   "Start downloading file from url " + m_current->url.toStdString() + " to file " +
                       m_current->target.toStdString());
    m_transfer->SetUrl(QUrl(m_current->url, QUrl::TolerantMode));
    m_transfer->SetTarget(TemporaryPath(m_current->target));
    m_stallTimer.start(m_stallTimeoutMs);
    m_transfer->doDownload();
}

void CDownloadQueue::OnProgress(qint64 received, qint64 total)
{
    if (!m_current)
        return;
    m_announcedSize = total;
    m_stallTimer.start(m_stallTimeoutMs);
    emit progress(m_current->key, received, total);
}

void CDownloadQueue::OnStalled()
{
    if (!m_current || !m_transfer)
        return;
    // Set before Abort, because finished may arrive during that call, and OnDownloadFinished then
    // reports a timeout instead of the cancellation.
    m_stalled = true;
    m_transfer->Abort();
}

void CDownloadQueue::OnDownloadFinished(QNetworkReply::NetworkError error, bool written)
{
    // A finished signal from an earlier transfer object must not end the current job.
    if (!m_current || sender() != m_transfer)
        return;
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::OnDownloadFinished",
                   "CDownloader::OnDownloadFinished: Error = " + std::to_string(static_cast<int>(error)));
    m_transfer->disconnect(this);
    m_transfer->deleteLater();
    int result = error;
    if (m_stalled)
        result = kDownloadTimedOut;
    else if (error == QNetworkReply::NoError)
        result = written ? CheckAndMove() : kDownloadNotWritten;
    if (result != 0)
        QFile::remove(TemporaryPath(m_current->target));
    Finish(result);
}

int CDownloadQueue::CheckAndMove()
{
    const QString temporary = TemporaryPath(m_current->target);
    // A negative size means unknown and is not compared: with 1000 announced, none expected and
    // 900 bytes on disk the result is kDownloadWrongSize.
    const qint64 size = QFileInfo(temporary).size();
    if ((m_announcedSize >= 0 && size != m_announcedSize) ||
        (m_current->expectedSize >= 0 && size != m_current->expectedSize))
        return kDownloadWrongSize;
    if (!m_current->expectedMd5.isEmpty() &&
        ComputeFileMd5Hex(temporary).compare(m_current->expectedMd5, Qt::CaseInsensitive) != 0)
        return kDownloadWrongChecksum;
    // QFile::rename does not overwrite, so an older copy has to go first.
    QFile::remove(m_current->target);
    return QFile::rename(temporary, m_current->target) ? 0 : kDownloadNotWritten;
}

void CDownloadQueue::Finish(int result)
{
    m_stallTimer.stop();
    // The key is copied and m_current cleared before the signal, so that a slot finds no transfer
    // under way and may enqueue the same key again.
    const QString key = m_current->key;
    m_current.reset();
    for (auto it = m_queue.begin(); it != m_queue.end();)
        it = it->key == key ? m_queue.erase(it) : it + 1;
    emit downloaded(key, result);
    RequestNext();
}

}  // namespace coop
