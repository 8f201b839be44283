#include "Downloader.h"

#include "CoopUtils.h"

#include <qvl/utils/QtDownload.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace coop {

CDownloader::CDownloader(int stallTimeoutMs, QObject* parent) : QObject(parent), m_stallTimeoutMs(stallTimeoutMs)
{
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &CDownloader::OnStalled);
}

CDownloader::~CDownloader()
{
    if (m_transfer) {
        m_transfer->disconnect(this);
        m_transfer->Abort();
        delete m_transfer;
    }
}

void CDownloader::Enqueue(const DownloadJob& job)
{
    if (m_current && m_current->key == job.key)
        return;
    for (const DownloadJob& queued : m_queue)
        if (queued.key == job.key)
            return;
    m_queue.push_back(job);
    RequestNext();
}

void CDownloader::PutFirst(const QStringList& keys)
{
    std::deque<DownloadJob> front;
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

void CDownloader::Start()
{
    m_running = true;
    RequestNext();
}

void CDownloader::Stop()
{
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

void CDownloader::Clear() { m_queue.clear(); }

void CDownloader::RequestNext()
{
    if (m_running && !m_current)
        QMetaObject::invokeMethod(this, &CDownloader::DownloadNextFile, Qt::QueuedConnection);
}

void CDownloader::DownloadNextFile()
{
    if (!m_running || m_current)
        return;
    if (m_queue.empty()) {
        emit idle();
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
    m_announcedSize = -1;
    m_stalled = false;
    m_transfer = new QtDownload();
    m_transfer->setParent(this);
    connect(m_transfer, &QtDownload::finished, this, &CDownloader::OnDownloadFinished);
    connect(m_transfer, &QtDownload::progress, this, &CDownloader::OnProgress);
    QFile::remove(TemporaryPath(m_current->target));
    m_transfer->SetUrl(QUrl(m_current->url, QUrl::TolerantMode));
    m_transfer->SetTarget(TemporaryPath(m_current->target));
    m_stallTimer.start(m_stallTimeoutMs);
    m_transfer->doDownload();
}

void CDownloader::OnProgress(qint64 received, qint64 total)
{
    if (!m_current)
        return;
    m_announcedSize = total;
    m_stallTimer.start(m_stallTimeoutMs);
    emit progress(m_current->key, received, total);
}

void CDownloader::OnStalled()
{
    if (!m_current || !m_transfer)
        return;
    m_stalled = true;
    m_transfer->Abort();
}

void CDownloader::OnDownloadFinished(QNetworkReply::NetworkError error, bool written)
{
    if (!m_current || sender() != m_transfer)
        return;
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

int CDownloader::CheckAndMove()
{
    const QString temporary = TemporaryPath(m_current->target);
    const qint64 size = QFileInfo(temporary).size();
    if ((m_announcedSize >= 0 && size != m_announcedSize) ||
        (m_current->expectedSize >= 0 && size != m_current->expectedSize))
        return kDownloadWrongSize;
    if (!m_current->expectedMd5.isEmpty() &&
        ComputeFileMd5Hex(temporary).compare(m_current->expectedMd5, Qt::CaseInsensitive) != 0)
        return kDownloadWrongChecksum;
    QFile::remove(m_current->target);
    return QFile::rename(temporary, m_current->target) ? 0 : kDownloadNotWritten;
}

void CDownloader::Finish(int result)
{
    m_stallTimer.stop();
    const QString key = m_current->key;
    m_current.reset();
    emit downloaded(key, result);
    RequestNext();
}

}  // namespace coop
