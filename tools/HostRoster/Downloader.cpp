/*
 * Streams an HTTP reply into a temporary file in the target folder and renames it once the reply
 * is complete. Start opens that file and sends the request, OnReadyRead appends each chunk, and
 * OnFinished picks the name and moves the file into place. A set m_reply means that a download
 * runs; Fail and the end of OnFinished clear it together with m_partial before they emit finished,
 * so a slot may call Start again at once.
 */
#include "Downloader.h"

#include "DownloadName.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

namespace {

constexpr int kMaxRedirects = 5;

}  // namespace

CDownloader::CDownloader(QObject* parent) : QObject(parent) {}

CDownloader::~CDownloader()
{
    // abort() emits finished, which would call OnFinished on an object being destroyed, so the
    // signals are cut first.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString CDownloader::FreePath(const QDir& folder, const QString& safeName)
{
    // "a.tar.gz" is split into "a.tar" and ".gz" and becomes "a.tar (1).gz". A name such as
    // ".profile" has no base, so the number follows the whole name.
    const QFileInfo info(safeName);
    const QString base = info.completeBaseName().isEmpty() ? safeName : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? "" : "." + info.suffix();
    QString candidate = folder.filePath(safeName);
    // exists() follows links and reports a dangling one as absent, so links are tested separately
    // and count as taken.
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder.filePath(QString("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    return candidate;
}

bool CDownloader::Start(const QUrl& address, const QString& folder)
{
    const QString scheme = address.scheme().toLower();
    if (IsRunning() || !address.isValid() || (scheme != "http" && scheme != "https") || !QFileInfo(folder).isDir())
        return false;
    m_folder = QDir(QFileInfo(folder).absoluteFilePath());
    m_address = address;
    // The partial file lives in the folder itself, so that the finished file
    // is renamed into place instead of copied across file systems.
    m_partial.reset(new QTemporaryFile(m_folder.filePath(".download-XXXXXX")));
    if (!m_partial->open()) {
        m_partial.reset();
        return false;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &CDownloader::OnReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &CDownloader::progress);
    connect(m_reply, &QNetworkReply::finished, this, &CDownloader::OnFinished);
    return true;
}

void CDownloader::OnReadyRead()
{
    if (!m_reply || !m_partial)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (m_partial->write(chunk) != chunk.size()) {
        // Without this, abort() would run OnFinished and the failure would be reported twice.
        m_reply->disconnect(this);
        m_reply->abort();
        Fail("The file could not be written: " + m_partial->errorString());
    }
}

void CDownloader::Fail(const QString& error)
{
    if (m_reply)
        m_reply->deleteLater();
    m_reply = nullptr;
    m_partial.reset();
    emit finished(QString(), error);
}

void CDownloader::OnFinished()
{
    if (!m_reply || !m_partial)
        return;
    // Takes the bytes that are still unread. A failed write in here has already reported the error
    // and cleared m_reply, hence the second check.
    OnReadyRead();
    if (!m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        Fail(m_reply->errorString());
        return;
    }
    QString proposed = hostroster::DispositionName(m_reply->rawHeader("Content-Disposition"));
    // Without a name in the header, the address reached after redirects is used, then the one
    // first asked for.
    if (proposed.isEmpty())
        proposed = m_reply->url().fileName();
    if (proposed.isEmpty())
        proposed = m_address.fileName();
    const QString target = FreePath(m_folder, hostroster::SafeFileName(proposed));
    if (QFileInfo(target).absolutePath() != m_folder.absolutePath()) {
        Fail("The name leads out of the folder: " + proposed);
        return;
    }
    m_partial->flush();
    if (!m_partial->rename(target)) {
        Fail("The file could not be written: " + m_partial->errorString());
        return;
    }
    // Must come before the reset: the temporary file object would otherwise delete the renamed
    // file when it is destroyed.
    m_partial->setAutoRemove(false);
    m_partial.reset();
    m_reply->deleteLater();
    m_reply = nullptr;
    emit finished(target, QString());
}
