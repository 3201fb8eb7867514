#include "PgPasswordServer.h"

#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString BinaryFolder = QStringLiteral("/usr/lib/postgresql/15/bin/");

} // namespace

// Binding with port zero from the zeroed address lets the kernel choose a free port, and
// getsockname reads it back. The socket is closed so the server can bind that port.
int FreeLoopbackPort()
{
    const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(Socket, reinterpret_cast<sockaddr *>(&Address), sizeof Address);
    socklen_t Length = sizeof Address;
    ::getsockname(Socket, reinterpret_cast<sockaddr *>(&Address), &Length);
    ::close(Socket);
    return ntohs(Address.sin_port);
}

TPgPasswordServer::TPgPasswordServer(const QString &Password) : FPassword(Password) {}

TPgPasswordServer::~TPgPasswordServer()
{
    if (!FRunning)
        return;
    QString Ignored;
    // "immediate" stops without waiting for clients to disconnect, and "-w" waits until the server
    // is down.
    RunAsPostgres({BinaryFolder + QStringLiteral("pg_ctl"), QStringLiteral("-D"),
                   FDir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                   QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                  Ignored);
}

// Merged channels put stdout and stderr into Output, which is appended to rather than replaced.
// Success needs an exit within 60 s, a normal exit and exit code 0.
bool TPgPasswordServer::RunAsPostgres(const QStringList &Command, QString &Output)
{
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(QStringLiteral("runuser"),
                  QStringList{QStringLiteral("-u"), User(), QStringLiteral("--")} + Command);
    const bool Finished = Process.waitForFinished(60000);
    Output += QString::fromLocal8Bit(Process.readAll());
    return Finished && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
}

bool TPgPasswordServer::Start(QString &ErrorText)
{
    if (!FDir.isValid()) {
        ErrorText = QStringLiteral("no temporary folder");
        return false;
    }
    const QString PasswordFile = FDir.filePath(QStringLiteral("password"));
    {
        QFile File(PasswordFile);
        File.open(QIODevice::WriteOnly);
        File.write(FPassword.toUtf8() + '\n');
    }
    // The server user must be able to read the password file and write the data folder before
    // initdb runs.
    QProcess::execute(QStringLiteral("chown"),
                      {QStringLiteral("-R"), User() + QStringLiteral(":") + User(), FDir.path()});
    FPort = FreeLoopbackPort();
    const QString Data = FDir.filePath(QStringLiteral("data"));
    if (!RunAsPostgres({BinaryFolder + QStringLiteral("initdb"), QStringLiteral("-D"), Data,
                        QStringLiteral("-U"), User(), QStringLiteral("--auth=scram-sha-256"),
                        QStringLiteral("--pwfile=") + PasswordFile},
                       ErrorText))
        return false;
    // "-k" puts the Unix socket in the temporary folder instead of the system default, and
    // listen_addresses limits TCP connections to loopback.
    const QString Options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1")
                                .arg(FPort)
                                .arg(FDir.path());
    // "-w" makes pg_ctl return only once the server accepts connections. FRunning is true only
    // then, and the destructor depends on it.
    FRunning = RunAsPostgres({BinaryFolder + QStringLiteral("pg_ctl"), QStringLiteral("-D"), Data,
                              QStringLiteral("-l"), FDir.filePath(QStringLiteral("log")),
                              QStringLiteral("-o"), Options, QStringLiteral("-w"),
                              QStringLiteral("start")},
                             ErrorText);
    return FRunning;
}
