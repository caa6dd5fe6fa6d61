/*
 * Plays the download server inside the test's own event loop, so a test has to keep that loop
 * running while it waits. It fills in the answers, points the client at base(), and afterwards
 * reads how many requests came and how many connections are still open.
 */
#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace fennick::test {

// A small HTTP server on 127.0.0.1 for the update check: each path gets a
// status, a body, a delay before the answer, or a body sent one byte a second.
class TestHttpServer : public QTcpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool trickle = false;
    };
    // Keyed by the last part of the path, so "a.version" answers /downloads/a.version. Other paths
    // get a 404.
    QHash<QString, Answer> answers;
    int requests = 0;

    TestHttpServer()
    {
        // Port 0 lets the system pick a free port, which base() then reports.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                m_sockets.push_back(socket);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { handle(socket); });
            }
        });
    }
    // Connections the client has not closed yet.
    int openConnections() const
    {
        // Closed sockets stay in the list, so the state is what counts.
        int open = 0;
        for (const QTcpSocket *socket : m_sockets)
            open += socket->state() == QAbstractSocket::ConnectedState;
        return open;
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/downloads/").arg(serverPort()); }

private:
    QList<QTcpSocket *> m_sockets; // children of the server
    void handle(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        // The second word of a line such as "GET /downloads/a.version HTTP/1.1".
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        const Answer answer = answers.value(path.section(u'/', -1), Answer{404, "missing"});
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                                " X\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                                "\r\nConnection: close\r\n\r\n";
        if (answer.trickle) {
            socket->write(head);
            // The timer belongs to the socket and ends with it. The header has already announced
            // the full length, so the client keeps waiting for the rest.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, socket, [socket, body = answer.body, sent, timer] {
                if (*sent < body.size())
                    socket->write(body.mid((*sent)++, 1));
                else
                    timer->stop();
            });
            timer->start(1000);
            return;
        }
        QTimer::singleShot(answer.delayMs, socket, [socket, head, body = answer.body] {
            socket->write(head + body);
            socket->disconnectFromHost();
        });
    }
};

} // namespace fennick::test
