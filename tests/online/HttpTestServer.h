/*
 * A local HTTP/1.1 server driven entirely by Qt signals, so it needs a running event loop on its
 * thread. Each accepted socket collects bytes until the blank line that ends the request head. It
 * then records the target in requests and picks a TestResponse by the full target, then by the
 * path without the query, and otherwise a 404. It answers according to the response's mode.
 * Sockets delete themselves on disconnect, and drip timers and flood state live exactly as long as
 * their socket.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the fetch and update-check tests. It answers from a
// table of paths and can also stay silent, drip one byte a second or send a flood of bytes.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

struct TestResponse {
    enum Mode { Normal, Silent, Drip, Flood };
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    Mode mode = Normal;
    // The default flood is 100 MiB, exactly 1600 chunks of 64 KiB; setting sendLength to false
    // leaves out Content-Length.
    qint64 floodBytes = 100LL * 1024 * 1024;
    bool sendLength = true;
};

class HttpTestServer : public QObject
{
  public:
    HttpTestServer()
    {
        // The proxy variables must not send loopback traffic anywhere else.
        for (const char *v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy",
                              "NO_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        // Port 0 lets the system pick a free port, which url reads back.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                serve(s);
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    // A later route for the same path replaces the earlier one.
    void on(const QString &path, const TestResponse &r) { routes.insert(path, r); }
    void text(const QString &path, const QByteArray &body, const QByteArray &type = "text/html")
    {
        TestResponse r;
        r.body = body;
        r.headers = {{"Content-Type", type}};
        routes.insert(path, r);
    }
    void redirect(const QString &path, const QString &to, int status = 302)
    {
        TestResponse r;
        r.status = status;
        r.headers = {{"Location", to.toUtf8()}};
        routes.insert(path, r);
    }
    QStringList requests; // path and query of every request, in order
    QTcpServer server;

  private:
    QHash<QString, TestResponse> routes;

    void serve(QTcpSocket *s)
    {
        // The buffer is shared by the lambda's copies, so bytes survive between readyRead calls;
        // request bodies are ignored and only the target from the request line is used.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            *buffer += s->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
            const QString target = QString::fromLatin1(line.split(' ').value(1));
            // Cleared so that a following request on the same socket starts afresh.
            buffer->clear();
            requests << target;
            const QString path = target.section(QLatin1Char('?'), 0, 0);
            TestResponse r = routes.value(target, routes.value(path, TestResponse{404, "not found", {}}));
            respond(s, r);
        });
    }

    static QByteArray head(const TestResponse &r, qint64 length)
    {
        // The reason phrase is always X, and every answer asks the client to close the connection.
        QByteArray h = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nConnection: close\r\n";
        for (const auto &[k, v] : r.headers)
            h += k + ": " + v + "\r\n";
        if (length >= 0)
            h += "Content-Length: " + QByteArray::number(length) + "\r\n";
        return h + "\r\n";
    }

    void respond(QTcpSocket *s, const TestResponse &r)
    {
        switch (r.mode) {
        case TestResponse::Silent:
            return;
        case TestResponse::Normal:
            s->write(head(r, r.body.size()) + r.body);
            s->disconnectFromHost();
            return;
        case TestResponse::Drip: {
            // Drip promises 100 bytes but sends one x per second; the timer is a child of the
            // socket and goes away with it.
            s->write(head(r, 100));
            auto *t = new QTimer(s);
            QObject::connect(t, &QTimer::timeout, s, [s] { s->write("x"); });
            t->start(1000);
            return;
        }
        case TestResponse::Flood: {
            s->write(head(r, r.sendLength ? r.floodBytes : -1));
            auto sent = std::make_shared<qint64>(0);
            const qint64 total = r.floodBytes;
            auto more = [s, sent, total] {
                static const QByteArray chunk(64 * 1024, 'a');
                // Keeps at most about 256 KiB queued and tops it up on each bytesWritten, so the
                // whole flood never sits in memory at once.
                while (*sent < total && s->bytesToWrite() < 256 * 1024) {
                    s->write(chunk);
                    *sent += chunk.size();
                }
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
            return;
        }
        }
    }
};
