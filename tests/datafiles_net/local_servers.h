#pragma once
// Local servers for the network tests: an FTP server (pyftpdlib) over a folder the test fills, the
// plain HTTP server of Python, and a server that announces more bytes than it sends. Each binds to
// 127.0.0.1 on a free port, is started by the test and stopped when the object goes away.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/peer_tools.h"

namespace nettest {

// The system's python3 when there is one (the distribution's packages are installed for it), else
// the one on PATH.
inline QString Python()
{
    static const QString python = QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable()
                                      ? QStringLiteral("/usr/bin/python3")
                                      : QStringLiteral("python3");
    return python;
}

// A python3 that has pyftpdlib; empty when there is none.
inline QString PythonWithFtpServer()
{
    static const QString found = [] {
        for (const QString& python : {Python(), QStringLiteral("python3")}) {
            QProcess probe;
            probe.start(python, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0)
                return python;
        }
        return QString();
    }();
    return found;
}

class LocalServer {
public:
    LocalServer() = default;
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    ~LocalServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts the program and waits for the port in its output ("PORT 1234", or http.server's
    // "port 1234"). False when it did not come up.
    bool Start(const QString& program, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression port(QStringLiteral("\\b(?:PORT|port) (\\d+)"));
        QByteArray output;
        for (int i = 0; i < 200 && m_port == 0; ++i) {
            if (!m_process.waitForReadyRead(100) && m_process.state() == QProcess::NotRunning)
                break;
            output += m_process.readAll();
            const QRegularExpressionMatch match = port.match(QString::fromUtf8(output));
            if (match.hasMatch())
                m_port = match.captured(1).toInt();
        }
        m_output = output;
        return m_port != 0;
    }
    int Port() const { return m_port; }
    QString Output() const { return QString::fromUtf8(m_output); }

private:
    QProcess m_process;
    int m_port = 0;
    QByteArray m_output;
};

inline QString WriteScript(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// pyftpdlib over root with one user; "nomlsd" makes it a server that only has LIST.
inline QByteArray FtpServerScript()
{
    return QByteArrayLiteral(R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, mode = sys.argv[1:5]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
class Handler(FTPHandler):
    pass
Handler.authorizer = authorizer
if mode == "nomlsd":
    Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in ("MLSD", "MLST")}
server = FTPServer(("127.0.0.1", 0), Handler)
print("PORT", server.address[1], flush=True)
server.serve_forever()
)");
}

// Answers every request with a length of 100000 bytes and sends 1000.
inline QByteArray ShortServerScript()
{
    return QByteArrayLiteral(R"(import socket
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0))
s.listen(5)
print("PORT", s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    c.recv(65536)
    c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + b"x" * 1000)
    c.close()
)");
}

inline bool StartFtp(LocalServer& server, const QString& python, const QString& script, const QString& root,
                     const QString& user, const QString& password, bool machineListing = true)
{
    return server.Start(python, {QStringLiteral("-u"), script, root, user, password,
                                 machineListing ? QStringLiteral("mlsd") : QStringLiteral("nomlsd")});
}

inline bool StartHttp(LocalServer& server, const QString& root)
{
    return server.Start(Python(), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                   QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--directory"), root});
}

} // namespace nettest
