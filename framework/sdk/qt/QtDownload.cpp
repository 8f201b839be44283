#include <qvl/utils/QtDownload.h>

#include <QDir>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {
const int kMetaTypes = [] {
    qRegisterMetaType<QNetworkReply*>("QNetworkReply*");
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
    return 0;
}();
}  // namespace

QtDownload::QtDownload()
{
    (void)kMetaTypes;
    connect(&m_manager, &QNetworkAccessManager::finished, this, &QtDownload::replyFinished);
}

void QtDownload::doDownload()
{
    QNetworkRequest request(m_url);
    QNetworkReply* reply = m_manager.get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, &QtDownload::downloadProgress);
    connect(this, &QtDownload::aborted, reply, &QNetworkReply::abort);
}

void QtDownload::Abort() { emit aborted(); }

void QtDownload::downloadProgress(qint64 recieved, qint64 total) { emit progress(recieved, total); }

void QtDownload::replyFinished(QNetworkReply* data)
{
    data->deleteLater();
    m_errorString = data->errorString();
    if (data->error() != QNetworkReply::NoError) {
        emit finished(data->error(), false);
        return;
    }
    const QString folder = QFileInfo(m_target).absolutePath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    // The body goes to a temporary file beside the target that replaces it
    // only once every byte was written and the file closed cleanly, so a
    // short write never passes for a download.
    QSaveFile file(m_target);
    if (!file.open(QIODevice::WriteOnly)) {
        emit finished(data->error(), false);
        return;
    }
    const QByteArray body = data->readAll();
    const bool written = file.write(body) == body.size();
    if (!written) {
        file.cancelWriting();
        file.commit();
        emit finished(data->error(), false);
        return;
    }
    emit finished(data->error(), file.commit());
}
