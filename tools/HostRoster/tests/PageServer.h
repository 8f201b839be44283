// A small HTTP server on the loopback for the downloads of the tests: one
// page per path, anything else "404".
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <map>

namespace rostertest {

// Serves from the event loop of the thread that made it, so a test has to run a loop while it
// waits for an answer. Fill pages before asking for them.
class CPageServer : public QObject {
public:
    struct Page {
        int status;
        QByteArray headers;
        QByteArray body;
    };
    CPageServer()
    {
        // Without a port the system picks a free one, which Url reads back.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        });
    }
    QUrl Url(const QString& path) const
    {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }
    void Answer(QTcpSocket* socket)
    {
        // A request may arrive in pieces, so they are collected until the blank line. All sockets
        // share the buffer, so send one request at a time.
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        request.clear();
        const auto found = pages.find(path);
        const Page page = found != pages.end() ? found->second : Page{404, "", "missing"};
        // Each line in page.headers must end in "\r\n" itself.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(page.status) + " X\r\nConnection: close\r\n" +
                           "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n" + page.headers + "\r\n" +
                           page.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }
    QTcpServer server;
    QByteArray request;
    std::map<QByteArray, Page> pages;
};

}  // namespace rostertest
