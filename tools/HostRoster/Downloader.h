// Fetches one file over HTTP into a folder that the operator chose, with
// progress. The name the server proposes is made safe first: the file is
// written only inside that folder, never over a file that is there already.
#pragma once

#include <QDir>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QTemporaryFile;

class CDownloader : public QObject {
    Q_OBJECT
public:
    explicit CDownloader(QObject* parent = nullptr);
    ~CDownloader() override;

    // Starts the download; false, with nothing started, for an address that
    // is not http or https, a folder that does not exist or a download that
    // still runs.
    bool Start(const QUrl& address, const QString& folder);
    bool IsRunning() const { return !m_reply.isNull(); }

    // The name, or the first of "name (1).ext", "name (2).ext", ... that is
    // free in the folder.
    static QString FreePath(const QDir& folder, const QString& safeName);

signals:
    void progress(qint64 received, qint64 total);
    // The path of the written file, or an empty path and the reason.
    void finished(const QString& path, const QString& error);

private:
    void OnReadyRead();
    void OnFinished();
    void Fail(const QString& error);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_partial;
    QDir m_folder;
    QUrl m_address;
};
