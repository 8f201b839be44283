// Fetches one address with an HTTP GET and stores the whole body in a target
// file, creating its folder when needed. Lives on the thread that made it and
// needs that thread's event loop.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>

class QtDownload : public QObject {
    Q_OBJECT
public:
    QtDownload();

    void SetUrl(const QUrl& url) { m_url = url; }
    void SetTarget(const QString& path) { m_target = path; }
    QString GetErrorString() const { return m_errorString; }
    void doDownload();

signals:
    // The flag is true only when the whole body reached the file and the
    // file was closed without error.
    void finished(QNetworkReply::NetworkError in_eError, bool in_bSuccessfullyWrittenToFile);
    void progress(qint64 recieved, qint64 total);
    void aborted();

public slots:
    void Abort();

private slots:
    void replyFinished(QNetworkReply* data);
    void downloadProgress(qint64 recieved, qint64 total);

private:
    QNetworkAccessManager m_manager;
    QUrl m_url;
    QString m_target;
    QString m_errorString;
};
